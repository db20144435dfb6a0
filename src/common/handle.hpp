#pragma once
// One owner for the handles C libraries hand out (a file, a descriptor, a workbook, a PDF
// document): it closes the handle when it goes out of scope, unless the handle was taken back with
// release() to be closed by hand where closing can fail and the failure matters.
//
//   using File = Handle<std::FILE*, [](std::FILE* f) { std::fclose(f); }>;
//   File f{std::fopen(path, "rb")};
//   if (!f) ...;  std::fread(buf, 1, n, f.get());
#include <cstdio>
#include <utility>

namespace kel {

template <class T, auto Close, T Empty = T{}>
class Handle {
public:
    Handle() = default;
    explicit Handle(T h) : h_(h) {}
    Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, Empty)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, Empty));
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    T get() const { return h_; }
    explicit operator bool() const { return h_ != Empty; }
    // Hands the handle over without closing it.
    T release() { return std::exchange(h_, Empty); }
    void reset(T h = Empty) {
        if (h_ != Empty) Close(h_);
        h_ = h;
    }

private:
    T h_ = Empty;
};

// A C stream of the standard library.
using File = Handle<std::FILE*, [](std::FILE* f) { std::fclose(f); }>;

}  // namespace kel
