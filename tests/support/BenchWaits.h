#pragma once

#include <cstdio>

// A figure taken after a wait that timed out measures something else; say so beside it.
inline void expectReached(bool reached, const char *what)
{
    if (!reached)
        std::fprintf(stderr, "note: %s did not happen in time; the next figure is not comparable\n", what);
}
