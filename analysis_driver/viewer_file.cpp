/*
 * Reads a viewer file and starts programs on the run's result files. Each line is split into five
 * colon-separated fields, and the first, the keyword, is matched case-insensitively. A viewer line
 * starts a new definition and first runs the steps gathered so far; run and wait lines add steps;
 * enable with 0 disables the viewer until the next viewer line. run_viewer turns each run step
 * into a command from the prefix words, the program, the arguments and every file the globs match.
 */
#include "analysis_driver/viewer_file.h"

#include "analysis_driver/dir_glob.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/install_paths.h"
#include "analysis_driver/launch.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"

#include <cstdio>
#include <unistd.h>

namespace hessel {
namespace {

enum viewer_field { V_KEYWORD, V_FIELD1, V_PROGRAM, V_ARGUMENTS, V_GLOBS, VIEWER_FIELDS };

struct viewer_reading {
    std::string name;
    bool enabled = false;
    viewer_steps steps;

    void flush()
    {
        // A disable does not clear the steps gathered before it, so they still run here.
        if (!steps.empty())
            run_viewer(steps);
        steps.clear();
    }
};

std::vector<command_word> expanded_words(const std::string& text)
{
    std::vector<command_word> words;
    for (const std::string& piece : split_words(text.c_str())) {
        command_word w = expand_marked(piece.c_str());
        // Words that expand to nothing are dropped, so they never become empty arguments.
        if (!w.text.empty())
            words.push_back(std::move(w));
    }
    return words;
}

bool any_file_matches(const std::string& globs)
{
    for (const command_word& glob : expanded_words(globs)) {
        debug_line(4, "Processing glob '%s'", glob.text.c_str());
        string_list entries;
        q_glob(entries, glob.text.c_str(), &glob.literal);
        for (const std::string& entry : entries.items) {
            if (get_filetype(entry.c_str()) == TYPE_FILE) {
                debug_line(4, "Found file '%s'", entry.c_str());
                return true;
            }
            debug_line(4, "Did not find file '%s'", entry.c_str());
        }
    }
    return false;
}

void read_run(viewer_reading& v, const std::vector<std::string>& f)
{
    command_word program = expand_marked(f[V_PROGRAM].c_str());
    // A missing program disables the rest of this viewer, while no matching file only skips this
    // one step.
    if (followed_filetype(resolve_tool_file(program.text.c_str(), nullptr).c_str()) != TYPE_FILE) {
        debug_line(3, "Program '%s' not found", program.text.c_str());
        v.enabled = false;
        return;
    }
    if (!any_file_matches(f[V_GLOBS])) {
        debug_line(3, "No files found");
        return;
    }
    viewer_step& s = viewer_step_add(VIEWER_RUN, v.steps);
    s.program = std::move(program);
    s.prefix = f[V_FIELD1];
    s.arguments = f[V_ARGUMENTS];
    s.globs = f[V_GLOBS];
}

void read_line(viewer_reading& v, std::string& line)
{
    // clean_line drops the line end, so the last field carries no LF.
    std::vector<std::string> f = split(clean_line(line), ':', VIEWER_FIELDS);
    std::string keyword = str_lower(f[V_KEYWORD]);
    if (keyword == "viewer") {
        v.flush();
        v.name = f[V_FIELD1];
        debug_line(3, "Defining viewer '%s'", v.name.c_str());
        v.enabled = true;
    } else if (!v.enabled) {
        return;
    } else if (keyword == "run") {
        read_run(v, f);
    } else if (keyword == "wait") {
        viewer_step_add(VIEWER_WAIT, v.steps).seconds = atox(f[V_FIELD1].c_str(), 10);
    } else if (keyword == "enable" && atox(f[V_FIELD1].c_str(), 10) == 0) {
        debug_line(1, "[do_viewer] Disabling viewer '%s'", v.name.c_str());
        v.enabled = false;
    }
}

}  // namespace

viewer_step& viewer_step_add(int kind, viewer_steps& steps)
{
    viewer_step& s = steps.emplace_back();
    s.kind = kind;
    return s;
}

void do_viewer(const char* path)
{
    if (!path || !*path)
        return;
    debug_line(1, "[do_viewer] Opening '%s'...", path);
    // The "e" flag, a glibc extension, opens the file close-on-exec, so started programs do not
    // inherit it.
    FILE* f = fopen(path, "re");
    if (!f)
        return;
    viewer_reading v;
    char buf[8192];
    while (fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        read_line(v, line);
    }
    fclose(f);
    v.flush();
}

void run_viewer(const viewer_steps& steps)
{
    for (const viewer_step& s : steps) {
        if (s.kind == VIEWER_WAIT) {
            // A wait of zero or less does nothing.
            if (s.seconds > 0)
                sleep(static_cast<unsigned>(s.seconds));
            continue;
        }
        std::vector<command_word> words = expanded_words(s.prefix);
        words.push_back(s.program);
        for (command_word& w : expanded_words(s.arguments))
            words.push_back(std::move(w));
        for (const command_word& glob : expanded_words(s.globs)) {
            string_list matches;
            q_glob(matches, glob.text.c_str(), &glob.literal);
            for (const std::string& m : matches.items)
                words.push_back({m, std::vector<bool>(m.size(), true)});
        }
        run_command(words);
    }
}

}  // namespace hessel
