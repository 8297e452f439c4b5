/*
 * Checks the kablo passes that turn rule text into changes on a parsed tree. Rules can hide,
 * rename, index, key, embed, select, mark, hash and report nodes. The fixture's build() loads the
 * rules and parses the dump, and listing() prints the result. Further tests call the lookup,
 * extraction and filter helpers on the finished tree. The state is shared: the tree, marker
 * pointers, hash tables and spid_marker. Each table case therefore calls SetUp first, and
 * tree_release is expected to clear the markers and hash tables too.
 */
#include "hash_tables.h"
#include "kablo_fixture.h"
#include "passes.h"
#include "settings.h"
#include "text.h"
#include "tokenizer.h"
#include "tree_print.h"

#include <cstring>

using namespace kablo;
using kablo_test::KabloTest;

namespace tree_test {
namespace {

// Names flag bits so PF_SHOW_FLAGS can print them. In the last row, &s stands for a blank once
// unescaped, so the listing shows that flag as "key child".
const char* const flag_rows = "flag visited 1\n"
                              "flag hidden 2\n"
                              "flag selected 4\n"
                              "flag embedded 10\n"
                              "flag report-flagged 20\n"
                              "flag key&schild 80000\n";

}  // namespace

// Adds nothing to KabloTest; the name only groups these tests.
class KabloTree : public KabloTest {};

TEST_F(KabloTree, RulesShapeTheListing)
{
    // From the cases: hide removes a level and lifts its children into the listing, and index adds
    // the values of the named children to the path in brackets, joined by '.'. key moves a child's
    // value onto its parent and hides the child. embed moves the other children of a node under
    // the named child, after the named child's own children. Rules apply in order, so a rename
    // changes what later paths match.
    const struct {
        const char* what;
        std::string rules;
        std::string dump;
        uint32_t flags;
        std::string listing;
    } cases[] = {
        {"no rules", "", "<r a=\"1\"><b>x</b></r>", 0, "/r: \n/r/a: 1\n/r/b: x\n"},
        {"no rules, flags shown", flag_rows, "<r><b>x</b></r>", PF_SHOW_FLAGS,
         "/r:  { visited }\n/r/b: x { visited }\n"},
        {"hide a path", "hide a.b", "<r><a><b><c>1</c></b></a><b><c>2</c></b></r>", 0,
         "/r: \n/r/a: \n/r/a/c: 1\n/r/b: \n/r/b/c: 2\n"},
        {"hidden shown with -F", std::string(flag_rows) + "hide a.b", "<a><b><c>1</c></b></a>", PF_SHOW_FLAGS,
         "/a:  { visited }\n/a/b:  { visited hidden }\n/a/b/c: 1 { visited }\n"},
        {"hide by value", "hide s.v off", "<s><v>on</v><v>off</v></s>", 0, "/s: \n/s/v: on\n"},
        {"index key", "index Lun Number\nindex Lun Sp", "<Lun><Number>12</Number><Sp>A</Sp>val</Lun>", 0,
         "/Lun[12.A]: val\n"},
        {"key child", "key Disk State", "<Disk><State>2</State><Size>9</Size></Disk>", 0,
         "/Disk: 2\n/Disk/Size: 9\n"},
        {"flag names with a blank", std::string(flag_rows) + "key Disk State\nreportname r 1\nreport Disk r",
         "<Disk><State>2</State></Disk>", PF_SHOW_FLAGS,
         "/Disk: 2 { visited report-flagged }\n/Disk/State:  { visited hidden key child }\n"},
        {"indented", "index Lun Number",
         "<Array><Luns><Lun><Number>12</Number><Name>data</Name></Lun></Luns></Array>", PF_INDENT,
         "Array: \n  Luns: \n    Lun[12]: \n      Name: data\n"},
        {"path with key", "index Lun Number",
         "<Array><Luns><Lun><Number>12</Number><Name>data</Name></Lun></Luns></Array>", 0,
         "/Array: \n/Array/Luns: \n/Array/Luns/Lun[12]: \n/Array/Luns/Lun[12]/Name: data\n"},
        {"indent leaves hidden levels out", "hide a.b", "<a><b><c>1</c></b></a>", PF_INDENT, "a: \n  c: 1\n"},
        {"rename then hide", "replace a.b c\nhide a.c\nhide a.b", "<a><b>1</b><d>2</d></a>", 0,
         "/a: \n/a/d: 2\n"},
        {"hide under a hidden level", "hide b\nhide a.c", "<a><b><c>1</c><e>2</e></b></a>", 0,
         "/a: \n/a/e: 2\n"},
        {"embed", "embed a b", "<a><x/><b><y/></b><z/></a>", 0,
         "/a: \n/a/b: \n/a/b/y: \n/a/b/x: \n/a/b/z: \n"},
        {"index children without values", "index Lun Number", "<Lun><Number/></Lun>", 0, "/Lun[]: \n"},
        {"index child below a hidden child has no place in the key", "index L w\nindex L N",
         "<L><w><N>5</N></w></L>", 0, "/L[]: \n"},
        {"dots-only path matches nothing", "hide ...", "<a/>", 0, "/a: \n"},
    };
    for (const auto& c : cases) {
        // SetUp clears rules and tree, so each case's rules do not leak into the next.
        SetUp();
        printflags = c.flags;
        build(c.rules, c.dump);
        EXPECT_EQ(listing(), c.listing) << c.what;
        EXPECT_EQ(cap.err(), "") << c.what;
    }
}

TEST_F(KabloTree, KeyChildMovesItsValueAfterEarlierKeysAreBuilt)
{
    // V is found below the hidden X, so its value goes to X, after L's key was built from X.
    build("index L X\nkey L V", "<L><X><V>7</V></X></L>");
    node* x = node_root->child;
    ASSERT_TRUE(node_root->index_key.has_value());
    EXPECT_EQ(*node_root->index_key, "");
    ASSERT_TRUE(x->value.has_value());
    EXPECT_EQ(*x->value, "7");
    EXPECT_FALSE(x->child->value.has_value());
    EXPECT_EQ(listing(), "/L[]: \n");
}

TEST_F(KabloTree, HiddenNodesTakeNoLaterRule)
{
    // b is hidden before the report rules run, so only c gets the report flag and bit.
    build("reportname disks 1\nhide a.b\nreport a.b disks\nreport a.c disks", "<a><b/><c/></a>");
    node* b = node_root->child;
    node* c = b->next;
    EXPECT_EQ(b->flags & NF_REPORT, 0u);
    EXPECT_EQ(b->report_words[0], 0u);
    EXPECT_NE(c->flags & NF_REPORT, 0u);
    EXPECT_EQ(c->report_words[0], 1u);
}

TEST_F(KabloTree, SelectNeedsATopLevelStart)
{
    // The same a.b path nested under x is not selected, because the path has to start at a
    // top-level node.
    build("select a.b", "<a><b/></a>\n<x><a><b/></a></x>");
    EXPECT_NE(node_root->child->flags & NF_SELECTED, 0u);
    EXPECT_EQ(node_root->next->child->child->flags & NF_SELECTED, 0u);
}

TEST_F(KabloTree, ReportRuleSetsTheBitsOfEveryMatchingRow)
{
    // Each reportname row named x adds its bits to the report words, and the row named y adds
    // none.
    build("reportname x 4\nreportname x 30000008\nreportname x 40000001\nreportname y 2\nreport n x", "<n/>");
    EXPECT_EQ(node_root->report_words[0], 4u);
    EXPECT_EQ(node_root->report_words[1], 0u);
    EXPECT_EQ(node_root->report_words[3], 8u);
    EXPECT_NE(node_root->flags & NF_REPORT, 0u);
}

TEST_F(KabloTree, MarkersSetTheSpIdAndTheMarkerNodes)
{
    const struct {
        std::string values;
        char spid;
    } cases[] = {
        {"<S>spa</S><S>spb</S>", 'B'}, {"<S>SPA</S>", 'A'}, {"<S>b</S>", 'B'},
        {"<S>sp</S>", '\0'},           {"<S/>", 'X'},      {"<S>Sp-a</S>", '-'},
    };
    for (const auto& c : cases) {
        SetUp();
        spid_marker = 'X';
        build("marker sp 1\nmark S sp", "<r>" + c.values + "</r>");
        EXPECT_EQ(spid_marker, c.spid) << c.values;
    }
    SetUp();
    build("marker sp 1\nmarker ioports 2\nmarker physicals 3\nmarker logicals 4\nmarker both 3\nmarker both 4\n"
          "mark P physicals\nmark L logicals\nmark I ioports\nmark Z both\nmark S sp",
          "<r><P/><L/><I/><P/><Z/><S>spb</S></r>");
    node* first_p = node_root->child;
    // The second P replaces the first, so physicals_marker points at the later P.
    EXPECT_EQ(physicals_marker, first_p->next->next->next);
    EXPECT_EQ(logicals_marker, first_p->next);
    EXPECT_EQ(ioport_marker, first_p->next->next);
    // Z is marked with "both", which is defined by two marker rows, so its word holds the bits of
    // both rows.
    EXPECT_EQ(node_root->child->next->next->next->next->marker_word, 7u);
    EXPECT_STREQ(my_spid(), "B");
    EXPECT_STREQ(peer_spid(), "A");
}

TEST_F(KabloTree, HashRulesStoreNodesUnderTheirChildKey)
{
    build("hashtable luns 0\nhashtable other 1\nindex LUN Number\nhash LUN Number luns\nhash LUN Missing other\n"
          "hash LUN . other",
          "<LUNs><LUN><Number>3</Number></LUN><LUN><Number>4</Number></LUN><LUN/></LUNs>");
    // Each hash rule stores a LUN under the value of the named child in its table; the third LUN
    // has no Number child.
    node* lun3 = node_root->child;
    node* lun4 = lun3->next;
    EXPECT_EQ(hash_find(0, "3"), lun3);
    EXPECT_EQ(hash_find(0, "4"), lun4);
    // A missing child, and a key that is only built later, both give the empty text.
    EXPECT_EQ(hash_find(1, ""), lun4->next);
    // Releasing the tree must also empty the hash tables and clear the marker pointers, or they
    // would point at freed nodes.
    tree_release();
    EXPECT_EQ(hash_find(0, "3"), nullptr);
    EXPECT_EQ(physicals_marker, nullptr);
}

TEST_F(KabloTree, HashRuleTracesWithDebugBit08)
{
    debugf = DBG_HASH_RULE;
    build("hashtable luns 0\nindex LUN Number\nhash LUN Number luns", "<LUNs><LUN><Number>3</Number></LUN></LUNs>");
    // The trace line shows the table number, the key and the node's path.
    EXPECT_EQ(cap.out(), "DEBUG: hash_create[0]: 3 -> /LUNs/LUN\n");
}

TEST_F(KabloTree, NodeDumpShowsKeys)
{
    build("index Lun Number", "<A><Lun><Number>12</Number><B/></Lun></A>");
    // B sits under the indexed Lun, so its printed path carries the [12] key.
    node_dump(node_root->child->child->next);
    EXPECT_EQ(cap.out(), "/A/Lun[12]/B");
}

TEST_F(KabloTree, LookupsPassHiddenLevelsAsDocumented)
{
    build("hide h", "<n><x>1</x><h><t>in</t><x>2</x></h><t>out</t><h2><t>no</t></h2></n>");
    node* n = node_root;
    node* x1 = n->child;
    node* h = x1->next;
    node* t_in = h->child;
    node* t_out = h->next;
    // node_find_child looks inside hidden children. It checks the hidden child's inside before
    // comparing the child itself, so "t" finds the one inside h ahead of the later direct t.
    EXPECT_EQ(node_find_child(n, "t"), t_in);
    EXPECT_EQ(node_find_child(n, "h"), h);
    EXPECT_EQ(node_find_child(n, "x"), x1);
    EXPECT_EQ(node_find_child(n, "nothing"), nullptr);
    EXPECT_EQ(node_find_child(n, ""), nullptr);
    EXPECT_EQ(node_find_child(nullptr, "t"), nullptr);
    EXPECT_EQ(node_find_child(n, nullptr), nullptr);
    // node_find_peer searches only the siblings after the given node, so the last t has no peer
    // named t.
    EXPECT_EQ(node_find_peer(x1, "t"), t_out);
    EXPECT_EQ(node_find_peer(t_out, "t"), nullptr);
    EXPECT_EQ(node_find_peer(nullptr, "t"), nullptr);
    // Here only the direct t with value "out" matches; the t inside the hidden h is not returned.
    EXPECT_EQ(node_find_child_key(n, "t", "out"), t_out);
    EXPECT_EQ(node_find_child_key(n, "t", "in"), nullptr);
    EXPECT_EQ(node_find_child_key(n, "t", ""), nullptr);
    // node_parent passes over the hidden h and returns n.
    EXPECT_EQ(node_parent(t_in), n);
    EXPECT_EQ(node_parent(n), nullptr);
    EXPECT_STREQ(child_value(n, "t"), "in");
    EXPECT_STREQ(child_value(n, "none"), "");
    // A null node gives the text "(null)", while a missing child gives an empty string; "." asks
    // for the node's own value.
    EXPECT_STREQ(child_value(nullptr, "t"), "(null)");
    EXPECT_STREQ(child_value(x1, "."), "1");
    EXPECT_STREQ(node_value(nullptr), "");
    EXPECT_STREQ(node_key(nullptr), "");
}

TEST_F(KabloTree, HiddenChildIsComparedAfterItsInside)
{
    build("hide a", "<n><a><a>inner</a></a></n>");
    // The hidden outer a is searched first, so its inner a is returned instead of the outer one.
    EXPECT_EQ(node_find_child(node_root, "a"), node_root->child->child);
}

TEST_F(KabloTree, ExtractAndAddChildren)
{
    parse_text("<p><a/><b/><c/></p><q/>");
    node* p = node_root;
    node* b = p->child->next;
    // Extraction returns 1 and unlinks the node from its parent and siblings. A second try on the
    // now detached b, or on the root p, returns 0.
    EXPECT_EQ(node_extract_child(b), 1);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(node_extract_child(b), 0);
    EXPECT_EQ(node_extract_child(p), 0);
    node* q = p->next;
    // node_add_children attaches b under q and sets its parent.
    node_add_children(q, b);
    EXPECT_EQ(b->parent, q);
    EXPECT_EQ(kablo_test::shape(node_root), "p(a c) q(b)");
}

TEST_F(KabloTree, FilterMatchPassesHiddenAncestors)
{
    build("hide b", "<a><b><c/></b></a>");
    filter rule;
    filter_tag_create(rule, "a.c");
    node* c = node_root->child->child;
    EXPECT_EQ(filter_match(c, rule), 1);
    EXPECT_EQ(filter_matchstart(c, rule), 1);
    filter_tag_create(rule, "x");  // path now x.a.c
    EXPECT_EQ(filter_match(c, rule), 0);
    filter hidden;
    filter_tag_create(hidden, "b");
    // A hidden node is never matched itself, even by a rule naming it.
    EXPECT_EQ(filter_match(node_root->child, hidden), 0);
}

TEST_F(KabloTree, DeepTreesPassThroughEveryPass)
{
    std::string deep;
    for (int i = 0; i < 1000; ++i)  // as deep as a dump may nest
        deep += "<d>";
    // 1000 levels is the most a dump may nest, so every pass has to cope with a tree that deep
    // without error.
    build("hashtable h 0\nindex d d\nhash d d h\nreportname r 1\nreport d r", deep);
    EXPECT_EQ(node_root->index_count, 1);
    EXPECT_EQ(cap.err(), "");
}

}  // namespace tree_test
