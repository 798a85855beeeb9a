// velmora-service-code "<challenge line>": the support desk's side of the service code.
// The operator reads out the line the password window shows ("05/03/2004 14:07:09 #0042");
// this prints the 8-digit code that the window accepts as the level-3 password while that
// line is shown.
#include <cstdio>
#include <string>

#include "support/service_code.h"
#include "support/utils.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-service-code \"dd/mm/yyyy hh:mm:ss #nnnn\"\n");
        return 2;
    }
    // A line copied from a message often brings blanks or a line end along.
    std::string line = argv[1];
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const auto code = velmora::ServiceCode(velmora::Trim(line));
    if (!code) {
        std::fprintf(stderr, "not a challenge line: expected \"dd/mm/yyyy hh:mm:ss #nnnn\"\n");
        return 2;
    }
    std::printf("%s\n", code->c_str());
    return 0;
}
