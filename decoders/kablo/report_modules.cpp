/*
 * Builds the revision texts of modules and storage processors, and prints module resume blocks.
 * Each block is a fixed label column and then the value. named_resume_report heads a block with a
 * name and the last word of the module's key, then calls resume_report. Two revision helpers can
 * return a pointer into their own static string, which the next call of the same helper
 * overwrites.
 */
#include "report_modules.h"

#include "text.h"

#include <cstring>
#include <string>

namespace kablo {

const char* get_programmable_revision(const node* module)
{
    static std::string buf;
    // There are three forms. ProgrammableRevisionMajor is taken when present. Otherwise
    // ProgrammableRevision is taken when there is no AssemblyRevisionMinor. Otherwise the result
    // is AssemblyRevision "." AssemblyRevisionMinor, so "3" and "2" give "3.2".
    if (node_find_child(module, "ProgrammableRevisionMajor"))
        return child_value(module, "ProgrammableRevisionMajor");
    if (!node_find_child(module, "AssemblyRevisionMinor"))
        return child_value(module, "ProgrammableRevision");
    buf = std::string(child_value(module, "AssemblyRevision")) + "." + child_value(module, "AssemblyRevisionMinor");
    return buf.c_str();
}

const char* get_zentha_assembly_revision(const node* module)
{
    // This mirrors get_programmable_revision: when it shows the
    // AssemblyRevision.AssemblyRevisionMinor pair, this field shows "xxx".
    if (node_find_child(module, "ProgrammableRevisionMajor"))
        return child_value(module, "AssemblyRevision");
    if (node_find_child(module, "AssemblyRevisionMinor"))
        return "xxx";
    return child_value(module, "AssemblyRevision");
}

const char* get_prom_revision(const node* sp)
{
    static std::string buf;
    buf = child_value(sp, "PromMajorRevision");
    // The minor and build parts are added only when non-empty. For example, "5", "" and "12" give
    // "5.12".
    for (const char* part : {"PromMinorRevision", "PromBuildRevision"}) {
        const char* v = child_value(sp, part);
        if (*v)
            buf += std::string(".") + v;
    }
    return buf.c_str();
}

int is_xpe(const node* n)
{
    const char* bus = child_value(n, "Bus");
    const char* number = child_value(n, "Number");
    // The empty tests come first, so atox never reads an empty field.
    return *bus && atox(bus, 10) == 9999 && *number && atox(number, 10) == 9999;
}

void resume_report(const node* module, FILE* out)
{
    // Each revision helper is called only once while this table is built. Both static-buffer
    // results therefore stay intact until printing.
    const struct {
        const char* label;
        const char* value;
    } lines[] = {
        {"Zentha Part Number:", child_value(module, "PartNumber")},
        {"Zentha Artwork Revision:", child_value(module, "ArtworkRevision")},
        {"Zentha Assembly Revision:", get_zentha_assembly_revision(module)},
        {"Zentha Serial Number:", child_value(module, "SerialNumber")},
        {"Vendor Part Number:", child_value(module, "VendorPartNumber")},
        {"Vendor Artwork Number:", child_value(module, "VendorArtworkNumber")},
        {"Vendor Assembly Number:", child_value(module, "VendorAssemblyNumber")},
        {"Vendor Serial Number:", child_value(module, "VendorSerialNumber")},
        {"Vendor Name:", child_value(module, "VendorName")},
        {"Location of Manufacture:", child_value(module, "ManufacturePlant")},
        {"Year of Manufacture:", child_value(module, "ManufactureYear")},
        {"Month of Manufacture:", child_value(module, "ManufactureMonth")},
        {"Day of Manufacture:", child_value(module, "ManufactureDay")},
        {"Assembly Name:", child_value(module, "AssemblyName")},
        {"Programmable Name:", child_value(module, "ProgrammableName")},
        {"Programmable Revision:", get_programmable_revision(module)},
    };
    for (const auto& l : lines)
        std::fprintf(out, "    %-33s%s\n", l.label, l.value);
    std::fputc('\n', out);
}

void named_resume_report(const node* module, FILE* out, const char* name)
{
    // The "." child is the module's own key. An empty key prints no block at all.
    const char* key = child_value(module, ".");
    if (!*key)
        return;
    // Only the text after the last blank is printed, so "A B 3" prints "3".
    const char* blank = std::strrchr(key, ' ');
    std::fprintf(out, "  %s %s\n", txt(name), blank ? blank + 1 : key);
    resume_report(module, out);
}

}  // namespace kablo
