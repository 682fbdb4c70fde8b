// Keeps the first exception a window procedure throws while a call goes on
// with work that must finish regardless (a destruction, a send waiting for
// its reply), so that it can leave the call once the layer's own state is
// consistent again.
#pragma once

#include <exception>

namespace brindle::platform::native {

class PendingException {
public:
    // Runs `step`; an exception it throws is kept (the first one only) and
    // the caller goes on with its next step.
    template <typename Step>
    void Run(Step&& step) {
        try {
            step();
        } catch (...) {
            if (!first_)
                first_ = std::current_exception();
        }
    }
    bool Holds() const { return static_cast<bool>(first_); }
    // Throws the kept exception, if any.
    void Rethrow() const {
        if (first_)
            std::rethrow_exception(first_);
    }

private:
    std::exception_ptr first_;
};

}  // namespace brindle::platform::native
