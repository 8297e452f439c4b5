// The help records of the front end's IRP, HIQE, auto-assign, IOPB and SFE queue views: the same
// in every flavour.
#include "framework/help.h"

namespace brendl {
namespace {

// The front end's help records. Unlike the other help tables, these give no flavour set, so each
// record takes HelpRecord's default for that member.
const HelpRecord kHelp[] = {
    {"!firp <IRP ptr>\n  Display info concerning the IRP specified\n"},
    {"!hiqe\n  Display information on all *IN USE* HIQEs\n!hiqe <hiqe pointer>\n"
     "  Display information on the specified HIQE\n"},
    {"!freehiqe\n  Display information on all *FREE* HIQEs\n!freehiqe <unit>\n"
     "  Display *FREE* HIQEs once used by unit\n"},
    {"!aep // displays ?TBS/\n"},
    {"!aepaa\n  Displays information on outstanding Auto-Assigns\n"},
    {"!iopb [-a] [-t|-v] [-i IRP] [-u UNIT]\n"
     "  Display information on all *IN USE* IOPBs\n"
     "  [-a] also displays *FREE* IOPBs\n"
     "  [-t|-v] terse|verbose display\n"
     "  [-i IRP] [-u UNIT] only displays if matches IRP | UNIT\n"
     "!iopb <iopb pointer>\n"
     "  Display information on the IOPB\n"},
    {"!sfecmdq\n  Display HIQEs on all SFE command queues\n"},
    {"!sfeexecq\n  Display HIQEs on all SFE execute queues\n"},
    {"!sfeluninfo\n  Display SFE_LUN_INFO for all LUs\n!sfeluninfo <SFE_LUN_INFO pointer>\n"
     "  Display SFE_LUN_INFO specified\n!sfeluninfo <LU number>\n  Display SFE_LUN_INFO for the specified LU\n"},
    {"!brendl_b264\n  Display all active HIQE entries.\n!brendl_b264 <PIRP <address of IRP>\n"
     "  Find and display the HIQE entry associated with the given IRP[s]\n"},
};
// Registered at static initialization, like the other help tables.
const HelpRegistration registerHelp(kHelp);

}  // namespace
}  // namespace brendl
