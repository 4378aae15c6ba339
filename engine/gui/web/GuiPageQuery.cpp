// Page automation in the web build: the page (a browser test, a
// measurement) asks where a named GUI element is, as scripted input does on
// the desktop. From JavaScript:
//   Module.ccall('altuvo_find_element', 'string', ['string'], ['NEXT'])
// gives "x,y,width,height" in CSS pixels of the canvas, or "" when the last
// repaint drew no element of that name.
#include <emscripten/emscripten.h>

#include <string>

#include "engine/gui/GUI.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* altuvo_find_element(const char* name) {
    static std::string answer;
    answer.clear();
    if (!name) return answer.c_str();
    if (const auto r = engine::GUI::FindNamedRect(name)) {
        answer = std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->width) + "," +
                 std::to_string(r->height);
    }
    return answer.c_str();
}
