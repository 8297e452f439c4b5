/*
 * Builds, searches, reshapes and walks the node tree. Each node links to its parent, first child,
 * first attribute and next sibling. Nodes flagged NF_HIDDEN are looked through: node_find_child
 * searches their children and node_parent steps over them. A node's key is its value when it has
 * one, else its index key. Most lookups return null or a string rather than failing on null input,
 * so callers can chain them, as in child_value(node_find_child(...)).
 */
#include "node.h"

#include "settings.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kablo {

node* node_alloc() { return new node; }

void node_destroy(node* n)
{
    // Children, attributes and later siblings are pushed before the node is deleted, because the
    // links cannot be read afterwards; parent links are never followed.
    std::vector<node*> pending;
    if (n)
        pending.push_back(n);
    while (!pending.empty()) {
        node* d = pending.back();
        pending.pop_back();
        for (node* linked : {d->next, d->child, d->attrs}) {
            if (linked)
                pending.push_back(linked);
        }
        delete d;
    }
}

const char* node_value(const node* n)
{
    return n && n->value ? n->value->c_str() : "";
}

const char* node_key(const node* n)
{
    if (!n)
        return "";
    if (n->value)
        return n->value->c_str();
    if (n->index_key)
        return n->index_key->c_str();
    return "";
}

// Returns null for an empty name, and attribute lists are not searched. Example: with children [H
// hidden, holding x] then y, a search for x finds it inside H before y is compared.
node* node_find_child(const node* n, const char* name)
{
    if (!n || !name || !*name)
        return nullptr;
    // Hidden children are searched inside first, then compared themselves.
    std::vector<node*> opened;
    node* c = n->child;
    for (;;) {
        // End of a sibling chain: resume after the hidden node that was opened most recently.
        if (!c) {
            if (opened.empty())
                return nullptr;
            c = opened.back();
            opened.pop_back();
            if (c->name == name)
                return c;
            c = c->next;
            continue;
        }
        if (c->flags & NF_HIDDEN) {
            opened.push_back(c);
            c = c->child;
            continue;
        }
        if (c->name == name)
            return c;
        c = c->next;
    }
}

node* node_find_peer(const node* n, const char* name)
{
    if (!n || !name)
        return nullptr;
    for (node* p = n->next; p; p = p->next) {
        if (p->name == name)
            return p;
    }
    return nullptr;
}

node* node_find_child_key(const node* n, const char* name, const char* key)
{
    if (!n || !name || !*name || !key || !*key)
        return nullptr;
    for (node* c = n->child; c; c = c->next) {
        if (c->name == name && std::strcmp(node_key(c), key) == 0)
            return c;
    }
    return nullptr;
}

// Null when n is a root or every ancestor is hidden.
node* node_parent(const node* n)
{
    if (!n)
        return nullptr;
    node* p = n->parent;
    while (p && (p->flags & NF_HIDDEN))
        p = p->parent;
    return p;
}

// Walks the links themselves, so removing the first child and removing a later one take the same
// path. Returns 0 when n has no parent or is not in its parent's child chain.
int node_extract_child(node* n)
{
    if (!n || !n->parent)
        return 0;
    for (node** link = &n->parent->child; *link; link = &(*link)->next) {
        if (*link == n) {
            *link = n->next;
            n->next = nullptr;
            n->parent = nullptr;
            return 1;
        }
    }
    return 0;
}

// Appends the whole list after the last child and sets the parent of each listed node; a null
// parent leaves the list untouched.
void node_add_children(node* parent, node* list)
{
    if (!parent)
        return;
    node** link = &parent->child;
    while (*link)
        link = &(*link)->next;
    *link = list;
    for (node* c = list; c; c = c->next)
        c->parent = parent;
}

// A null node gives "(null)" and a missing child gives ""; the name "." gives the node's own key.
const char* child_value(const node* n, const char* name)
{
    if (!n)
        return "(null)";
    if (name && std::strcmp(name, ".") == 0)
        return node_key(n);
    node* c = node_find_child(n, name);
    return c ? node_key(c) : "";
}

void node_dump(const node* n)
{
    std::vector<const node*> chain;
    for (; n; n = n->parent)
        chain.push_back(n);
    // The chain was gathered leaf first, so it is printed in reverse to start at the root; hidden
    // levels are printed too.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::fprintf(std_streams.out, "/%s", (*it)->name.c_str());
        if ((*it)->index_key)
            std::fprintf(std_streams.out, "[%s]", (*it)->index_key->c_str());
    }
}

// n must not be null. With into_children false, n's own subtree is skipped. Example: n is the last
// child of P and P has a sibling Q, so the walk climbs to P and returns Q, or returns null if P is
// top.
node* next_in_order(const node* n, const node* top, bool into_children)
{
    if (into_children && n->child)
        return n->child;
    while (n) {
        if (n->next)
            return n->next;
        n = n->parent;
        if (n == top)
            return nullptr;
    }
    return nullptr;
}

}  // namespace kablo
