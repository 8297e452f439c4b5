/*
 * Runs one perform line of the configuration. The line is split on ':'. A step is skipped when its
 * name is already recorded in perform_done, when its directory fails the tree check or is not a
 * directory, or when its requirements fail. For the viewer, the requirement is its viewer file.
 * Otherwise output may be redirected and the directory changed. Then either a built-in step from
 * the table runs with its expanded words, or the line runs as a tool through do_command.
 * Afterwards the directory and output are restored and the name is recorded.
 */
#include "analysis_driver/perform.h"

#include "analysis_driver/banners.h"
#include "analysis_driver/combine.h"
#include "analysis_driver/custom_file.h"
#include "analysis_driver/dir_glob.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/install_paths.h"
#include "analysis_driver/launch.h"
#include "analysis_driver/lock_file.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/perform_steps.h"
#include "analysis_driver/streams.h"
#include "analysis_driver/temp_dir.h"
#include "analysis_driver/text.h"
#include "analysis_driver/tree_paths.h"
#include "analysis_driver/viewer_file.h"

#include <cstdio>

namespace hessel {
namespace {

// Fields 0 and 1 come before the name and are not used here; the line is split into at most 8
// fields.
enum perform_field { F_NAME = 2, F_COMMAND, F_OUTPUT, F_DIRECTORY, F_REQUIRES, F_MESSAGE, PERFORM_FIELDS };

struct step_call {
    // All members refer to do_perform's locals, so a step_call is used only during that call.
    const std::vector<command_word>& words;   // words[0] is the step's name
    const std::string& requirements;
    uint32_t flags;
    const config_record* config;
    const char* user_dir;

    const command_word& arg(size_t n) const
    {
        // A missing argument reads as an empty word, so text gives "" and marks an empty vector.
        static const command_word none;
        return n < words.size() ? words[n] : none;
    }
    const char* text(size_t n) const { return arg(n).text.c_str(); }
    const std::vector<bool>* marks(size_t n) const { return &arg(n).literal; }
};

struct step_rule {
    const char* name;
    int (*run)(const step_call& c);
};

// Arguments by number; a target of 0 (the step's own name) means none.
int file_step(const step_call& c, int op, size_t pattern, size_t target)
{
    do_file_op(op, c.text(pattern), target ? c.text(target) : "", 1, c.marks(pattern));
    return 1;
}

int simple_step(void (*body)())
{
    body();
    return 1;
}

// The viewer file is named by the requirements field: it comes from the installation.
std::string viewer_path(const step_call& c)
{
    return resolve_tool_file(expand_value(c.requirements.c_str()).c_str(), c.user_dir);
}

int cache_step(const step_call& c, const char* message, void (*body)())
{
    // Cache steps do nothing unless -lc set RUN_LC, and then they still report success.
    if (!(c.flags & RUN_LC))
        return 1;
    timestamped_message(message);
    return simple_step(body);
}

// "_mv" and "_rm" take their pattern from word 2, skipping word 1; "_copy", "_move" and "_delete"
// use word 1.
const step_rule step_rules[] = {
    {"_mv", [](const step_call& c) { return file_step(c, OP_MV, 2, 3); }},
    {"_rm", [](const step_call& c) { return file_step(c, OP_RM, 2, 0); }},
    {"_reportgen",
     [](const step_call& c) {
         for (const std::string& rule : driver_list("combine").items)
             combine(rule.c_str(), c.config, c.user_dir);
         return 1;
     }},
    {"_launchviewer",
     [](const step_call& c) {
         do_viewer(viewer_path(c).c_str());
         return 1;
     }},
    {"_lock", [](const step_call&) { return do_lock(); }},
    {"_unlock",
     [](const step_call&) {
         undo_lock();
         return 1;
     }},
    {"_savesummary",
     [](const step_call& c) {
         // Without a file argument the summary list is left as it is.
         if (*c.text(1))
             q_read(driver_list("summary_list"), c.text(1));
         return 1;
     }},
    {"_showsummary",
     [](const step_call&) {
         q_print(driver_list("summary_list"), stdout, 0);
         return 1;
     }},
    {"_footer", [](const step_call&) { return simple_step(print_footer); }},
    {"_startcache",
     [](const step_call& c) { return cache_step(c, "Copying Norvast to local cache.", start_cache); }},
    {"_endcache",
     [](const step_call& c) {
         return cache_step(c, "Copying Vedrix output back to incident directory.", end_cache);
     }},
    {"_createdirs", [](const step_call&) { return simple_step(create_dirs); }},
    {"_precleanup", [](const step_call&) { return simple_step(precleanup); }},
    {"_postcleanup", [](const step_call&) { return simple_step(postcleanup); }},
    {"_postrename", [](const step_call&) { return simple_step(postrun_rename); }},
    {"_createramdisk", [](const step_call&) { return simple_step(create_ramdisk); }},
    {"_destroyramdisk", [](const step_call&) { return simple_step(destroy_ramdisk); }},
    {"_copy", [](const step_call& c) { return file_step(c, OP_CP, 1, 2); }},
    {"_move", [](const step_call& c) { return file_step(c, OP_MV, 1, 2); }},
    {"_delete", [](const step_call& c) { return file_step(c, OP_RM, 1, 0); }},
    {"_custom",
     [](const step_call& c) {
         do_custom(c.text(1), c.user_dir);
         return 1;
     }},
};

const step_rule* find_step(const std::string& name)
{
    for (const step_rule& rule : step_rules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

// " to '", the text and "'" when the text is there; three empty texts otherwise.
std::string shown_part(const char* lead, const std::string& text)
{
    // Example: shown_part(" to '", "out.txt") gives " to 'out.txt'".
    return text.empty() ? "" : lead + text + "'";
}

}  // namespace

// Words are checked left to right: "&" is skipped, and "|" ends the check with true, so only the
// words before it must hold. Each word is globbed, and every match must be a regular file, or with
// a leading "!" none may be; "!x.tmp" fails when x.tmp is a regular file.
bool requirements_met(const char* requirements)
{
    for (const std::string& word : split_words(requirements)) {
        if (word == "&")
            continue;
        if (word == "|")
            return true;
        bool negated = word[0] == '!';
        command_word pattern = expand_marked(word.c_str() + (negated ? 1 : 0));
        string_list entries;
        q_glob(entries, pattern.text.c_str(), &pattern.literal);
        for (const std::string& entry : entries.items)
            if ((get_filetype(entry.c_str()) == TYPE_FILE) == negated)
                return false;
    }
    return true;
}

int do_perform(const char* line, uint32_t flags, const config_record* config, const char* user_dir)
{
    if (!line || !*line)
        return 1;
    std::vector<std::string> f = split(line, ':', PERFORM_FIELDS);
    // Only the command, output, directory and requirements fields (3 to 6) have their slashes
    // fixed; the name and message are used as written.
    for (int i = F_COMMAND; i <= F_REQUIRES; ++i)
        fix_slashes(f[i]);
    const std::string& name = f[F_NAME];
    const std::string& command = f[F_COMMAND];
    const std::string& output = f[F_OUTPUT];
    const std::string& directory = f[F_DIRECTORY];
    const std::string& needs = f[F_REQUIRES];
    // A named step runs at most once per run; an unnamed one runs every time it is met.
    if (!name.empty() && h_exists(driver.perform_done, name.c_str()))
        return 1;
    debug_line(1, "[do_perform] Performing '%s'%s%s%s", command.c_str(), shown_part(" to '", output).c_str(),
               shown_part(" in '", directory).c_str(), shown_part(" requiring '", needs).c_str());
    // A step never runs elsewhere than in its own directory.
    if (!directory.empty() &&
        (check_tree_path(directory.c_str(), true) != 0 || get_filetype(directory.c_str()) != TYPE_DIRECTORY))
        return 1;

    // A tool's words are expanded by do_command; a built-in step's here, with their marks.
    arg_array raw = argv_split(command.c_str());
    // Only the first word is expanded to find a built-in step. A tool's raw words are left for
    // do_command, so nothing is expanded twice.
    const step_rule* step = raw.empty() ? nullptr : find_step(expand_value(raw[0].c_str()));
    std::vector<command_word> words;
    for (size_t i = 0; step && i < raw.size(); ++i)
        words.push_back(expand_marked(raw[i].c_str()));
    step_call call{words, needs, flags, config, user_dir ? user_dir : ""};
    bool viewer = step && std::string_view(step->name) == "_launchviewer";
    // For the viewer, the requirements field names its file, so the step needs that file to exist,
    // links followed, in place of the usual requirement test.
    bool met = viewer ? followed_filetype(viewer_path(call).c_str()) == TYPE_FILE : requirements_met(needs.c_str());
    if (!met)
        return 1;

    fprintf(stderr, "%s ---------- %s\n", get_timestamp().c_str(), command.c_str());
    timestamped_message(f[F_MESSAGE].c_str());
    if (!output.empty())
        stdout_redirect(output.c_str());
    if (!directory.empty())
        do_chdir(directory.c_str());
    // A tool's exit status is not used: its step always reports 1.
    int result = 1;
    if (step)
        result = step->run(call);
    else if (!raw.empty())
        do_command(raw);
    // Without a recorded work directory the step leaves the process in its own directory.
    if (!directory.empty() && driver.work_dir)
        do_chdir(driver.work_dir->c_str());
    if (!output.empty())
        stdout_restore();
    // Recorded after the step whatever it returned, so a failed named step is not retried later in
    // the run.
    if (!name.empty())
        h_insert(driver.perform_done, name.c_str(), "1");
    return result;
}

}  // namespace hessel
