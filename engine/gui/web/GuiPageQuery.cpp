// Page automation in the web build: the page (a browser test, a
// measurement) asks where a named GUI element is, as scripted input does on
// the desktop. From JavaScript:
//   Module.ccall('altuvo_find_element', 'string', ['string'], ['NEXT'])
// gives "x,y,width,height" in CSS pixels of the canvas, or "" when the last
// repaint drew no element of that name.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "engine/gui/GUI.h"

namespace engine {

class GuiPageQuery {
public:
    static std::string Find(std::string_view name) {
        const auto r = GUI::FindNamedRect(name);
        if (!r) return {};
        return std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->width) + "," +
               std::to_string(r->height);
    }
};

} // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE const char* altuvo_find_element(const char* name) {
    static std::string answer;
    answer = name ? engine::GuiPageQuery::Find(name) : std::string();
    return answer.c_str();
}
