// Every user-visible text is a pair: the Russian text (CP866) first, the
// English second.  settings.message_language (base/settings.h) picks one: nonzero
// Russian, 0 English.
#pragma once

// The text of the pair for the current language.
const char* pick_message(const char* ru, const char* en);
