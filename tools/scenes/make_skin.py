#!/usr/bin/env python3
"""Writes the menu skin content/MenuGUI/MenuGUI.json (format: engine/gui/GUISkin.h).

One look for every screen: yellow (214, 177, 5) frames and text on dark grey,
light panels with dark text for the injury entries. Font sizes are set by
the screens from the screen height; the skin gives alignment, wrapping,
colours, padding and the nine-slice backgrounds under MenuGUI/Skin/.

    python3 tools/scenes/make_skin.py
"""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "MenuGUI", "MenuGUI.json")

YELLOW = [0.925, 0.765, 0.027, 1]        # text yellow (236, 195, 7)
YELLOW_BRIGHT = [1.0, 0.85, 0.2, 1]
DARK = [0.12, 0.12, 0.12, 1]
LIGHT = [0.93, 0.93, 0.92, 1]


def state(background=None, color=None):
    s = {}
    if background:
        s["background"] = "MenuGUI/Skin/" + background
    if color:
        s["textColor"] = color
    return s


def image_button(name):
    """A button whose pictures the screens set (normal, hover, active): no
    nine-slice border, so the picture is drawn whole."""
    return {"name": name, "base": "button", "border": [0, 0, 0, 0], "padding": [0, 0, 0, 0],
            "alignment": "MiddleCenter", "normal": {"textColor": YELLOW}, "hover": {"textColor": YELLOW},
            "active": {"textColor": YELLOW}}


def plain_label(name):
    return {"name": name, "base": "label", "alignment": "UpperLeft", "wordWrap": True,
            "normal": state(color=YELLOW), "hover": state(color=YELLOW)}


skin = {
    "fontSize": 14,
    # Injury entries: a light card with dark text.
    "box": {"alignment": "UpperCenter", "wordWrap": True, "padding": [6, 6, 6, 6], "border": [16, 16, 16, 16],
            "normal": state("Box", DARK), "hover": state("Box", DARK), "active": state("Box", DARK)},
    # The left padding keeps titles and hints clear of the X-ray icon that
    # reaches into their rectangles in the injury entries.
    "label": {"alignment": "UpperLeft", "wordWrap": True, "padding": [18, 4, 2, 2],
              "normal": state(color=YELLOW), "hover": state(color=YELLOW)},
    "button": {"alignment": "MiddleCenter", "wordWrap": False, "padding": [10, 10, 6, 6], "border": [20, 20, 20, 20],
               "normal": state("Button", YELLOW), "hover": state("Button_Hover", YELLOW_BRIGHT),
               "active": state("Button_Active", DARK), "focused": state("Button", YELLOW)},
    # The success window and the terms frame.
    "window": {"alignment": "UpperCenter", "wordWrap": True, "padding": [16, 16, 16, 16], "border": [24, 24, 24, 24],
               "normal": state("Window", YELLOW), "hover": state("Window", YELLOW), "active": state("Window", YELLOW)},
    # Age and flights entries of the questionnaire.
    "textField": {"alignment": "MiddleCenter", "wordWrap": False, "padding": [8, 8, 4, 4], "border": [16, 16, 16, 16],
                  "normal": state("TextField", DARK), "hover": state("TextField", DARK),
                  "active": state("TextField_Focused", DARK), "focused": state("TextField_Focused", DARK)},
    "customStyles": [
        plain_label("custom0"),
        image_button("Terms"),                     # 1: terms button of the welcome screen
        plain_label("custom2"),
        plain_label("custom3"),
        # 4: the terms text, light on the dark frame, wrapped.
        {"name": "TermsText", "base": "label", "alignment": "UpperLeft", "wordWrap": True, "padding": [4, 4, 4, 4],
         "normal": state(color=LIGHT), "hover": state(color=LIGHT)},
        image_button("Page"),                      # 5: page button of the information screen
        image_button("Feedback"),                  # 6: feedback button of the information screen
        # 7: information button, its pictures from the skin.
        {"name": "Info", "base": "button", "border": [0, 0, 0, 0], "padding": [0, 0, 0, 0],
         "alignment": "MiddleCenter", "normal": state("Info", YELLOW), "hover": state("Info_Hover", YELLOW),
         "active": state("Info_Active", YELLOW), "focused": state("Info", YELLOW)},
    ],
}

with open(OUT, "w") as f:
    json.dump(skin, f, indent=1)
    f.write("\n")
