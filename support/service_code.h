// The service code: a one-off level-3 password the support desk reads out to an operator
// who has lost the passwords. The password window shows a challenge line (the time it was
// opened and a random number); the support desk turns that line into the code with
// velmora-service-code, and the window accepts the code only while that line is shown.
// The code is a keyed hash of the line, so it cannot be worked out from the line without
// the key, which is compiled into the program and the tool; nothing is stored.
#pragma once

#include <optional>
#include <string>

namespace velmora {

// "dd/mm/yyyy hh:mm:ss #nnnn": the date value's day and time and a number 0..9999.
std::string ChallengeLine(double date, int number);

// The 8-digit code for a challenge line; nullopt when the text is not a challenge line
// (wrong shape, or a day or time that does not exist).
std::optional<std::string> ServiceCode(const std::string& challengeLine);

// The program's side: the code for the line shown, "" when there is none (the failure is
// reported under "SecurityPassword"). An empty result must never be taken as a password.
std::string SecurityPassword(const std::string& challengeLine);

} // namespace velmora
