/*
 * Parses a tag dump one character at a time. parse reads the stream in pieces, cleans each piece
 * and adds one blank, then passes every character to machine::step, which runs the first
 * transition row that matches the state and the character class. The row actions fill charbuf and
 * call new_token, new_data, end_token, end_last_token, new_parameter and new_parameter_data, which
 * build the tree under node_root with node_current as the open element. last_child and last_attr
 * cache list tails so appends rarely rescan, and tree_release frees the tree and resets this
 * shared state.
 */
#include "tokenizer.h"

#include "hash_tables.h"
#include "passes.h"
#include "settings.h"
#include "text.h"

#include <string>

namespace kablo {

node* node_root = nullptr;
node* node_current = nullptr;

namespace {

constexpr size_t LINE_BUFFER = 524288;
// Every tree line repeats its ancestry, so a deeper dump would print without bound.
constexpr int MAX_DEPTH = 1000;

// Name, text or value being collected. A ':' in a name restarts it without emptying it,
// so a name keeps the part after its last ':'.
struct text_buffer {
    std::string text;
    size_t pos = 0;

    void reset()
    {
        text.clear();
        pos = 0;
    }
    void save(char c)
    {
        // Truncating to pos lets the first character after a ':' replace the earlier name, so
        // "ns:a" gives "a"; with PF_PREFIX the ':' is kept as an ordinary character.
        text.resize(pos);
        text += c;
        ++pos;
    }
    void save_name(char c)
    {
        if (c == ':' && !(printflags & PF_PREFIX))
            pos = 0;
        else
            save(c);
    }
};

text_buffer charbuf;
node* last_child = nullptr;  // last child of node_current (or last top-level node)
node* last_attr = nullptr;   // last attribute of node_current

// "what" and the node's path, then ": value" when asked for, on the trace stream.
void trace_node(const char* what, const node* n, bool with_value)
{
    if (!(debugf & DBG_TREE))
        return;
    std::fputs(what, std_streams.out);
    node_dump(n);
    if (with_value)
        std::fprintf(std_streams.out, ": %s", n->value->c_str());
    std::fputs("\n", std_streams.out);
}

void set_value(node* n, const char* what)
{
    n->value = charbuf.text;
    trace_node(what, n, true);
}

node* tail_of(node* first)
{
    while (first && first->next)
        first = first->next;
    return first;
}

// The cached tails are checked before use; a stale one is found again by walking.
node*& child_list_tail()
{
    node* first = node_current ? node_current->child : node_root;
    // A cached tail is reused only while it is still last in its list and belongs to node_current
    // (a top-level node when none is open); otherwise the list is walked from its first node.
    if (!last_child || last_child->next || last_child->parent != node_current || !first)
        last_child = tail_of(first);
    return last_child;
}

node* attr_list_tail()
{
    if (!last_attr || last_attr->parent != node_current || last_attr->next)
        last_attr = tail_of(node_current->attrs);
    return last_attr;
}

void close_current()
{
    // The closed element is the newest child of its parent, so it becomes the cached tail and its
    // next sibling is appended without a walk.
    last_child = node_current;
    node_current = node_current->parent;
    last_attr = nullptr;
}

}  // namespace

void new_token()
{
    node* n = node_alloc();
    n->name = charbuf.text;
    n->parent = node_current;
    // n goes to the end of the open element's children, or to the end of the top-level list when
    // no element is open.
    node*& tail = child_list_tail();
    if (tail)
        tail->next = n;
    else if (node_current)
        node_current->child = n;
    else
        node_root = n;
    node_current = n;
    last_child = nullptr;
    last_attr = nullptr;
    trace_node("Adding: ", n, false);
}

void new_data()
{
    if (!node_current) {
        std::fputs("Error: adding data to nothing\n", std_streams.err);
        return;
    }
    set_value(node_current, "Data: ");
}

void end_token()
{
    if (!node_current) {
        std::fputs("Error: ending nothing\n", std_streams.err);
        return;
    }
    // Both names passed through save_name, so their prefixes are stripped alike. On a mismatch the
    // element stays open and the tree is left as it was.
    if (node_current->name != charbuf.text) {
        std::fprintf(std_streams.err, "Error: Closing '%s' but last is '%s'\n", charbuf.text.c_str(),
                     node_current->name.c_str());
        return;
    }
    close_current();
}

void end_last_token()
{
    if (!node_current) {
        std::fputs("Error: ending nothing\n", std_streams.err);
        return;
    }
    close_current();
}

void new_parameter()
{
    if (!node_current) {
        std::fputs("Error: adding member of nothing\n", std_streams.err);
        return;
    }
    // Without PF_ATTRS_APART an attribute becomes a child element; new_parameter_data then stores
    // its value and closes it again, so it ends up as a leaf.
    if (!(printflags & PF_ATTRS_APART)) {
        new_token();
        return;
    }
    node* a = node_alloc();
    a->name = charbuf.text;
    a->parent = node_current;
    if (node* tail = attr_list_tail())
        tail->next = a;
    else
        node_current->attrs = a;
    last_attr = a;
    trace_node("Parameter: ", a, false);
}

void new_parameter_data()
{
    if (!(printflags & PF_ATTRS_APART)) {
        new_data();
        end_last_token();
        return;
    }
    node* a = node_current ? attr_list_tail() : nullptr;
    if (!a) {
        std::fputs("Error: adding member data to nothing\n", std_streams.err);
        return;
    }
    set_value(a, "Parameter Data: ");
}

void tree_release()
{
    hash_tables_empty();
    markers_clear();
    node_destroy(node_root);
    // Clearing node_root makes the next parse start a new top-level list.
    node_root = nullptr;
    node_current = nullptr;
    last_child = nullptr;
    last_attr = nullptr;
}

// ---- the state machine ----

namespace {

enum cls { WHITE, LT, GT, SLASH, EQ, QUOTE, DECL, ALNUM, NAMECH, NAMECH_SLASH, ANY };

enum act {
    A_NONE,
    A_SAVE_NAME,
    A_SAVE_TEXT,
    A_DEPTH_ONE,
    A_DEPTH_UP,
    A_DEPTH_DOWN,
    A_NEW_ELEMENT,
    A_CLOSE_BY_NAME,
    A_CLOSE_CURRENT,
    A_ELEMENT_TEXT,
    A_RESET,
    A_NEW_ATTR,
    A_ATTR_VALUE
};

enum at_end { GO_ON, END_STOP, END_ERROR };

struct transition {
    int state;
    cls when;
    act action;
    int next;
    // end decides what happens when this row matches the blank fed once after the last line: GO_ON
    // runs the row as usual, END_STOP ends quietly and END_ERROR reports an unfinished quoted
    // value.
    at_end end = GO_ON;
};

// States: 0x01 before the first '<', 0x10 and 0x11 just after a '<', 0x04 inside a "<!" or "<?"
// declaration, 0x12 an element name, 0x13 a closing name, 0x14 after '/' in a tag, 0x20 between
// tags, 0x30 element text, 0x40 after an element name, 0x50 to 0x52 a quoted element value as in
// <n="v">, 0x60 to 0x73 attributes, 0x80 after a '/' that follows an attribute. S_ERROR has no
// rows, and step ends the parse at the next character it sees there.
constexpr int S_ERROR = 0x02;

// Within a state the rows are tried in order; a character no row accepts is an error.
const transition transitions[] = {
    {0x01, WHITE, A_NONE, 0x01},
    {0x01, LT, A_NONE, 0x10},
    {0x10, ALNUM, A_SAVE_NAME, 0x12},
    {0x10, DECL, A_DEPTH_ONE, 0x04},
    {0x11, SLASH, A_NONE, 0x13},
    {0x11, ALNUM, A_SAVE_NAME, 0x12},
    {0x11, DECL, A_DEPTH_ONE, 0x04},
    {0x04, LT, A_DEPTH_UP, 0x04},
    {0x04, GT, A_DEPTH_DOWN, 0x04},
    {0x04, ANY, A_NONE, 0x04},
    {0x12, WHITE, A_NEW_ELEMENT, 0x40},
    {0x12, EQ, A_NEW_ELEMENT, 0x50},
    {0x12, GT, A_NEW_ELEMENT, 0x20},
    {0x12, SLASH, A_NEW_ELEMENT, 0x14},
    {0x12, NAMECH, A_SAVE_NAME, 0x12},
    {0x13, GT, A_CLOSE_BY_NAME, 0x20},
    {0x13, NAMECH, A_SAVE_NAME, 0x13},
    {0x14, GT, A_CLOSE_CURRENT, 0x20},
    {0x20, WHITE, A_NONE, 0x20},
    {0x20, LT, A_NONE, 0x11},
    {0x20, ANY, A_SAVE_TEXT, 0x30},
    {0x30, LT, A_ELEMENT_TEXT, 0x11},
    {0x30, ANY, A_SAVE_TEXT, 0x30, END_STOP},
    {0x40, WHITE, A_NONE, 0x40},
    {0x40, ALNUM, A_SAVE_NAME, 0x61},
    {0x40, EQ, A_NONE, 0x50},
    {0x40, GT, A_NONE, 0x20},
    {0x50, WHITE, A_NONE, 0x50},
    {0x50, QUOTE, A_RESET, 0x51},
    {0x51, QUOTE, A_ELEMENT_TEXT, 0x52},
    {0x51, ANY, A_SAVE_TEXT, 0x51, END_ERROR},
    {0x52, WHITE, A_NONE, 0x52},
    {0x52, GT, A_CLOSE_CURRENT, 0x20},
    {0x60, SLASH, A_NONE, 0x80},
    {0x60, GT, A_NONE, 0x20},
    {0x60, WHITE, A_NONE, 0x60},
    {0x60, ALNUM, A_SAVE_NAME, 0x61},
    {0x61, EQ, A_NEW_ATTR, 0x71},
    {0x61, WHITE, A_NONE, 0x70},
    {0x61, NAMECH_SLASH, A_SAVE_NAME, 0x61},
    {0x70, EQ, A_NEW_ATTR, 0x71},
    {0x70, WHITE, A_NONE, 0x70},
    {0x71, QUOTE, A_RESET, 0x73},
    {0x71, WHITE, A_NONE, 0x71},
    {0x73, QUOTE, A_ATTR_VALUE, 0x60},
    {0x73, ANY, A_SAVE_TEXT, 0x73, END_ERROR},
    {0x80, GT, A_CLOSE_CURRENT, 0x20},
};

// States that empty the text buffer before looking at each character.
bool resets_buffer(int state)
{
    // A new name or text may start in these states, so the buffer is emptied before every
    // character, and blanks skipped there never reach it.
    return state == 0x10 || state == 0x11 || state == 0x20 || state == 0x40 || state == 0x60;
}

bool in_class(char c, cls k)
{
    // Only ASCII letters and digits count. A name must start with one, its later characters may
    // also be ':', '-', '_' or '.', and attribute names may also contain '/'.
    bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    bool punct = c == ':' || c == '-' || c == '_' || c == '.';
    switch (k) {
    case WHITE: return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    case LT: return c == '<';
    case GT: return c == '>';
    case SLASH: return c == '/';
    case EQ: return c == '=';
    case QUOTE: return c == '"';
    case DECL: return c == '?' || c == '!';
    case ALNUM: return alnum;
    case NAMECH: return alnum || punct;
    case NAMECH_SLASH: return alnum || punct || c == '/';
    case ANY: return true;
    }
    return false;
}

bool opens_element(act a)
{
    return a == A_NEW_ELEMENT || (a == A_NEW_ATTR && !(printflags & PF_ATTRS_APART));
}

// Elements from the top down to n; stops counting past the limit.
int depth_of(const node* n)
{
    int depth = 0;
    for (; n && depth <= MAX_DEPTH; n = n->parent)
        ++depth;
    return depth;
}

struct machine {
    int state = 0x01;
    int depth = 0;
    int line_number = 0;
    bool done = false;

    void invalid(const std::string& line, size_t pos, const char* what = "Invalid transition")
    {
        unsigned char c = static_cast<unsigned char>(line[pos]);
        std::fprintf(std_streams.err, "%s at line %d: State %02x, Char '%s'(%02x)\n", what, line_number, state,
                     cmap(c), c);
        std::fprintf(std_streams.err, "%s\n", line.c_str());
        std::fprintf(std_streams.err, "%*s^\n", static_cast<int>(pos), "");
        state = S_ERROR;
    }

    void perform(act a, char c, int& next)
    {
        switch (a) {
        case A_NONE: break;
        case A_SAVE_NAME: charbuf.save_name(c); break;
        case A_SAVE_TEXT: charbuf.save(c); break;
        case A_DEPTH_ONE: depth = 1; break;
        case A_DEPTH_UP: ++depth; break;
        case A_DEPTH_DOWN:
            // Each '<' inside a declaration raises depth and each '>' lowers it; at zero the row's
            // next state 0x04 is replaced by 0x20. "<!DOCTYPE d [<!ENTITY e>]>" is left after its
            // last '>'.
            if (--depth <= 0)
                next = 0x20;
            break;
        case A_NEW_ELEMENT: new_token(); break;
        case A_CLOSE_BY_NAME: end_token(); break;
        case A_CLOSE_CURRENT: end_last_token(); break;
        case A_ELEMENT_TEXT: new_data(); break;
        case A_RESET: charbuf.reset(); break;
        case A_NEW_ATTR: new_parameter(); break;
        case A_ATTR_VALUE: new_parameter_data(); break;
        }
    }

    void step(const std::string& line, size_t pos, bool end_of_input)
    {
        char c = line[pos];
        if (debugf & DBG_CHARS) {
            unsigned char u = static_cast<unsigned char>(c);
            std::fprintf(std_streams.out, "State %02x, Char '%s'(%02x) [%d.%zu]\n", state, cmap(u), u, line_number,
                         pos);
        }
        if (state == S_ERROR) {
            done = true;
            return;
        }
        if (resets_buffer(state))
            charbuf.reset();
        for (const transition& t : transitions) {
            if (t.state != state || !in_class(c, t.when))
                continue;
            // The end checks run before the action, so element text with no closing '<' before the
            // input ends never reaches new_data and is dropped.
            if (end_of_input && t.end == END_STOP) {
                done = true;
                return;
            }
            if (end_of_input && t.end == END_ERROR) {
                invalid(line, pos);
                done = true;
                return;
            }
            // The limit is checked before the element is created: with 1000 elements open, the
            // next one is refused.
            if (opens_element(t.action) && depth_of(node_current) >= MAX_DEPTH) {
                invalid(line, pos, "Nesting deeper than 1000 elements");
                return;
            }
            int next = t.next;
            perform(t.action, c, next);
            state = next;
            return;
        }
        invalid(line, pos);
    }
};

}  // namespace

void parse(FILE* stream)
{
    // node_root is kept, so a second parse without a tree_release in between adds its top-level
    // nodes after the existing ones.
    node_current = nullptr;
    last_child = nullptr;
    last_attr = nullptr;
    charbuf.reset();
    machine m;
    std::string raw;
    std::string line;
    while (!m.done && read_piece(stream, raw, LINE_BUFFER - 2)) {
        ++m.line_number;
        if (debugf & DBG_LINES)
            std::fprintf(std_streams.out, "Line[%d]: %s\n", m.line_number, raw.c_str());
        line = raw;
        // clean also merges white space inside quoted values. The added blank stands for the line
        // break, so text split as "<a>hello" and "world</a>" is stored as "hello world".
        clean(line);
        line += ' ';
        for (size_t pos = 0; pos < line.size() && !m.done; ++pos)
            m.step(line, pos, false);
    }
    // An error or an END_STOP has already ended the parse; otherwise one blank flagged as end of
    // input lets the current state finish or report.
    if (m.done)
        return;
    ++m.line_number;
    m.step(" ", 0, true);
}

}  // namespace kablo
