// F1: the help text of the messages' language on the whole screen, page by
// page (24 lines, or fewer where a form feed ends the page).
#pragma once

// Shows the help file; returns on ESC or when the last page has been
// acknowledged with F1.  Without a help file it returns at once.  The caller
// redraws its screen afterwards.
void help_view();
