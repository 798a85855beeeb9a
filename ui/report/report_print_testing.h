// A hook into the report's PDF writing for tests only; the program never includes this
// header.
#pragma once

#include <functional>

namespace velmora::ui::report_print_testing {

// Called once a PDF's pages are written and on disk under their temporary name, just
// before the file takes a report's name (nullptr removes it): lets a test stop the process
// at that moment, which no outside watcher can hit reliably on a busy machine.
void SetBeforePdfTakesNameHook(std::function<void()> hook);

} // namespace velmora::ui::report_print_testing
