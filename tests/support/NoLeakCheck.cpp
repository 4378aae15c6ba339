// Linked into programs that open real GL contexts: the Mesa driver keeps
// allocations past exit that LeakSanitizer cannot attribute. Address and
// undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
