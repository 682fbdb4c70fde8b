// A private X server for the tests that need one: Xvfb on a display number
// it picks itself (-displayfd), so a test never draws on the caller's
// desktop or on another test's server. Ended by Kill or by the destructor.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace conformance {

class PrivateXServer {
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() { Kill(); }

    // Starts the server and points DISPLAY at it; false when there is no
    // Xvfb or it does not come up within 10 s.
    bool Start() {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            // The server never outlives its test, even one that ends
            // without its destructors (an exit from a library).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The one descriptor the exec keeps open.
            if (ready[1] == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(ready[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        pollfd fd = {ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&fd, 1, 10'000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty()) {
            Kill();
            return false;
        }
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
        return true;
    }

    // Ends the server at once, as a crash or a shutdown would.
    void Kill() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace conformance
