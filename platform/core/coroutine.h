// The C++20 coroutine header, wherever the toolchain keeps it. Compilers with
// a complete C++20 library have <coroutine>; the web toolchain's library only
// offers <experimental/coroutine>, whose names are brought into std here.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
