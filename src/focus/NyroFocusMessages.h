#pragma once

#include <QString>

// The Do Not Disturb status sentences as the person reads them. Fixed sentences go through the string
// table whole; composed ones ("Couldn't run 'NYRO - Focus On': no bus") have their fixed part
// translated around what they carry (a script's name, a tool's own words), which stays as it is.
namespace NyroFocusMessages {

QString shown(const QString &message);

} // namespace NyroFocusMessages
