// The support contact block shown by Help > Obtaining Technical Support of the main and
// the report window.
#pragma once

#include <string>

namespace velmora {

// Contact, an empty line, company and the four address lines, an empty line, then the
// phone, fax and e-mail lines with their prefixes; empty settings give empty lines.
std::string SupportInfo();

// The whole text of the technical-support message box.
std::string TechnicalSupportText();

} // namespace velmora
