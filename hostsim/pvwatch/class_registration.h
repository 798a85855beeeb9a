// The tag monitor's mark that it runs, in the form programs of this user look for when
// they ask whether a window class is running: a shared flock, held for the life of the
// process, on
//     <registry folder>/app-<class>@.lock
// where <class> is the class name in lower case with every byte other than a-z 0-9 . _ -
// written as %XX (upper-case hex), and the registry folder is $XDG_RUNTIME_DIR/velmora
// when XDG_RUNTIME_DIR is an absolute path, otherwise /tmp/velmora-<uid> (made with mode
// 0700 when missing; one owned by another user is not used). Nothing follows the "@": the
// registration stands for any caption. The kernel drops the lock when the process ends,
// however it ends, and the file is opened close-on-exec so no child inherits it.
#pragma once

#include <string>

namespace hostsim {

std::string ClassRegistryFolder();
// The lock file of a class; empty when there is no usable registry folder.
std::string ClassRegistrationFile(const std::string& className);

class ClassRegistration {
  public:
    explicit ClassRegistration(const std::string& className);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

    bool Held() const { return fd_ >= 0; }
    const std::string& File() const { return file_; }

  private:
    std::string file_;
    int fd_ = -1;
};

} // namespace hostsim
