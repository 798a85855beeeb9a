/*
 * Builds the support contact text from the general setup record's support settings, with CRLF line
 * breaks, and the technical-support message that puts a heading and one empty line before it.
 */
#include "ui/support_info.h"

#include "engine/records.h"
#include "runtime/errors.h"

namespace velmora {

std::string SupportInfo() {
    std::string text;
    Step("SupportInfo", [&] {
        const GeneralSetupRec& g = GeneralSetup;
        const std::string crlf = "\r\n";
        text = g.SupportContact + crlf + crlf + g.SupportCompany + crlf + g.SupportAddress1 + crlf +
               g.SupportAddress2 + crlf + g.SupportAddress3 + crlf + g.SupportAddress4 + crlf + crlf +
               "Phone: " + g.SupportPhone + crlf + "Fax: " + g.SupportFax + crlf + "Email: " + g.SupportEmail;
    });
    return text;
}

std::string TechnicalSupportText() {
    return "For Technical Support Please Contact:\r\n\r\n" + SupportInfo();
}

} // namespace velmora
