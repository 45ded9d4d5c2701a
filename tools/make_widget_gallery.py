#!/usr/bin/env python3
"""Writes tests/assets/Prefabs/WidgetGallery.json: one screen that shows every UI widget the engine draws.

The gallery is a template like any other; this script only spares hand-placing some two hundred
rectangles. Edit the layout here and run it again:

    python3 tools/make_widget_gallery.py
"""

import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "assets", "Prefabs", "WidgetGallery.json")

WHITE = "#FFFFFF"
INK = "#E8EEF6"
MUTED = "#8FA3BC"
CARD = "#2A3A52"


def node(name, pos=(0, 0), size=(100, 100), components=(), children=(), anchor_min=None, anchor_max=None,
         pivot=None, active=True, rotation=None, scale=None):
    rect = {"anchoredPosition": list(pos), "size": list(size)}
    if anchor_min is not None:
        rect["anchorMin"] = list(anchor_min)
    if anchor_max is not None:
        rect["anchorMax"] = list(anchor_max)
    if pivot is not None:
        rect["pivot"] = list(pivot)
    entry = {"name": name, "rect": rect}
    if not active:
        entry["active"] = False
    if rotation is not None:
        entry["rotation"] = rotation
    if scale is not None:
        entry["scale"] = scale
    if components:
        entry["components"] = list(components)
    if children:
        entry["children"] = list(children)
    return entry


def stretch(name, components=(), children=(), inset=0):
    return node(name, (0, 0), (-2 * inset, -2 * inset), components, children, anchor_min=(0, 0), anchor_max=(1, 1))


def image(color=WHITE, sprite=None, **fields):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    c.update(fields)
    return c


def sliced(sprite, color, border=32):
    return image(color, sprite, imageType="Sliced", border=[border] * 4)


def text(value, size=32, color=INK, alignment="MiddleCenter", **fields):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": alignment}
    c.update(fields)
    return c


def label(name, value, pos, size=(240, 44), font=28, color=MUTED, alignment="MiddleCenter"):
    return node(name, pos, size, [text(value, font, color, alignment)])


def card(name, title, centre_y, height, children):
    header = label("Header", title, (20, -10), (980, 50), 30, "#FFD27A", "UpperLeft")
    header["rect"].update({"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]})
    return node(name, (0, centre_y), (1040, height), [sliced("UI/panel", CARD, 24)], [header] + list(children))


def images_card():
    items = [
        ("Plain", [image("#E05A4F")], "plain colour"),
        ("Sprite", [image(WHITE, "UI/gem")], "sprite"),
        ("Tinted", [image("#5FD38A", "UI/gem")], "tinted"),
        ("Sliced", [sliced("UI/btn_round", "#4F8FE0")], "sliced 9-slice"),
    ]
    children = []
    for i, (name, comps, caption) in enumerate(items):
        x = -375 + i * 250
        size = (220, 110) if name == "Sliced" else (110, 110)
        children.append(node(name, (x, 0), size, comps, rotation=(12 if name == "Tinted" else None)))
        children.append(label(name + "Caption", caption, (x, -78)))
    return card("Images", "Images 图片", 690, 210, children)


def fills_card():
    def bar(name, x, method, amount, origin, size, **extra):
        back = image("#1B2433", "UI/btn_round", imageType="Sliced", border=[30] * 4)
        fill = image("#FFB547" if method == "Horizontal" else "#7AD3FF", "UI/btn_round", imageType="Filled",
                     fillMethod=method, fillAmount=amount, fillOrigin=origin, **extra)
        return node(name, (x, 5), size, [back], [stretch("Fill", [fill], inset=6)])

    children = [
        bar("LevelBar", -300, "Horizontal", 0.65, "Left", (380, 60)),
        label("LevelBarText", "Lv.12  65%", (-300, 5), (380, 60), 30, WHITE),
        label("LevelBarCaption", "horizontal 0.65", (-300, -70), (380, 44)),
        bar("Vertical", 0, "Vertical", 0.4, "Bottom", (80, 130)),
        label("VerticalCaption", "vertical 0.4", (0, -80), (200, 44)),
        node("Radial", (200, 5), (130, 130), [image("#FF7AB8", "UI/circle", imageType="Filled", fillMethod="Radial360",
                                                      fillAmount=0.7, fillOrigin="Top", fillClockwise=True)]),
        label("RadialCaption", "radial 0.7", (200, -80), (200, 44)),
        node("RadialCcw", (380, 5), (130, 130), [image("#B08CFF", imageType="Filled", fillMethod="Radial360",
                                                         fillAmount=0.3, fillOrigin="Right",
                                                         fillClockwise=False)]),
        label("RadialCcwCaption", "radial ccw 0.3", (380, -80), (220, 44)),
    ]
    return card("Fills", "Filled images 填充", 450, 210, children)


def texts_card():
    def box(name, x, y, size, comps):
        return node(name, (x, y), size, [image("#1B2433")], [stretch("Label", comps, inset=8)])

    para = ("Line wrap keeps words whole within the rectangle. 自动换行：中文可以在任意字符之间断开，"
            "English words stay together.")
    children = [
        label("Small", "24 px 小号", (-380, 90), (240, 40), 24, INK),
        label("Medium", "36 px 中号", (-130, 90), (260, 50), 36, INK),
        label("Large", "56 开始游戏", (200, 90), (400, 70), 56, WHITE),
        box("AlignLeft", -340, 10, (300, 70), [text("Left 左", 30, INK, "MiddleLeft")]),
        box("AlignCenter", 0, 10, (300, 70), [text("Center 居中", 30, INK, "MiddleCenter")]),
        box("AlignRight", 340, 10, (300, 70), [text("Right 右", 30, INK, "MiddleRight")]),
        box("Wrap", -220, -95, (560, 140), [text(para, 26, INK, "UpperLeft")]),
        box("Rich", 290, -95, (420, 140), [text(
            "Rich: <color=#FF5A5A>red 红色</color>, <color=#5AD1FFFF>blue 蓝色</color> and "
            "<color=#FFD27A80>half-clear 半透明</color>", 28, WHITE, "MiddleCenter")]),
    ]
    return card("Texts", "Text 文字", 140, 360, children)


def layers_card():
    group = node("Group", (-360, -10), (260, 220), [image("#E05A4F"), {"type": "CanvasGroup", "alpha": 0.5}], [
        label("GroupText", "alpha 0.5 半透明", (0, 60), (240, 44), 28, WHITE),
        node("Inner", (0, -30), (200, 100), [image("#FFFFFF", "UI/btn_round", imageType="Sliced", border=[30] * 4),
                                              {"type": "CanvasGroup", "alpha": 0.6}],
             [stretch("Label", [text("× 0.6 = 0.3", 28, "#1B2433")])]),
    ])
    mask = node("Mask", (-40, -10), (260, 220), [image("#1B2433"), {"type": "RectMask2D"}], [
        node("BigGem", (70, -40), (300, 300), [image(WHITE, "UI/gem")]),
        node("MaskText", (90, 80), (420, 44), [text("masked 遮罩 — text cut at the edge", 28, WHITE, "MiddleLeft",
                                                     wrap=False)]),
    ])
    # Two canvases: the first in tree order sorts above the second.
    high = node("CanvasHigh", (260, 20), (200, 160), [{"type": "Canvas", "overrideSorting": True,
                                                        "sortingOrder": 20}, image("#4F8FE0")],
                [stretch("Label", [text("order 20\n在上", 30, WHITE)])])
    low = node("CanvasLow", (370, -50), (200, 160), [{"type": "Canvas", "overrideSorting": True,
                                                       "sortingOrder": 10}, image("#5FD38A")],
               [stretch("Label", [text("order 10\n在下", 30, "#1B2433", "LowerRight")], inset=10)])
    children = [
        group, mask, high, low,
        label("GroupCaption", "group opacity", (-360, -145)),
        label("MaskCaption", "RectMask2D", (-40, -145)),
        label("SortCaption", "canvas sorting", (310, -145)),
    ]
    return card("Layers", "Opacity, mask, sorting 层级", -230, 340, children)


def interactive_card():
    button = node("BtnStart", (-330, 60), (300, 100), [
        sliced("UI/btn_round", "#FF9F43"),
        {"type": "Button", "interactable": True, "targetGraphic": "Interactive/BtnStart"},
    ], [stretch("Text", [text("开始游戏", 40, WHITE)])])
    disabled = node("BtnWithdraw", (-330, -60), (300, 100), [
        sliced("UI/btn_round", "#6B7A8F"),
        {"type": "Button", "interactable": False, "targetGraphic": "Interactive/BtnWithdraw"},
    ], [stretch("Text", [text("提现 100.00元", 34, "#D0D8E2")])])

    def toggle(name, y, caption, on):
        return node(name, (-20, y), (260, 70), [
            {"type": "Toggle", "isOn": on, "graphic": "Interactive/%s/Background/Checkmark" % name,
             "group": "Interactive/Toggles"},
        ], [
            node("Background", (35, 0), (60, 60), [sliced("UI/btn_round", "#E8EEF6", 20)], [
                node("Checkmark", (0, 0), (52, 52), [image("#2EB85C", "UI/checkmark")], active=on),
            ], anchor_min=(0, 0.5), anchor_max=(0, 0.5)),
            node("Label", (50, 0), (180, 60), [text(caption, 30, INK, "MiddleLeft")]),
        ])

    toggles = node("Toggles", (0, 0), (0, 0), [{"type": "ToggleGroup", "allowSwitchOff": False}])
    value, lo, hi = 60, 0, 100
    frac = (value - lo) / (hi - lo)
    slider = node("Slider", (330, 60), (320, 40), [
        {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value, "wholeNumbers": True,
         "fillRect": "Interactive/Slider/FillArea/Fill", "handleRect": "Interactive/Slider/HandleArea/Handle"},
    ], [
        stretch("Background", [sliced("UI/btn_round", "#1B2433", 20)], inset=4),
        node("FillArea", (0, 0), (-16, -16), [], [
            node("Fill", (0, 0), (0, 0), [sliced("UI/btn_round", "#FFB547", 12)], anchor_min=(0, 0),
                 anchor_max=(frac, 1)),
        ], anchor_min=(0, 0), anchor_max=(1, 1)),
        node("HandleArea", (0, 0), (-40, 0), [], [
            node("Handle", (0, 0), (56, 56), [image(WHITE, "UI/circle")], anchor_min=(frac, 0.5),
                 anchor_max=(frac, 0.5)),
        ], anchor_min=(0, 0), anchor_max=(1, 1)),
    ])

    def input_field(name, y, value, placeholder):
        # The placeholder shows only while the field is empty.
        return node(name, (330, y), (320, 80), [
            sliced("UI/panel", "#FFFFFF", 24),
            {"type": "InputField", "text": value, "textComponent": "Interactive/%s/Text" % name,
             "placeholder": "Interactive/%s/Placeholder" % name, "characterLimit": 11},
        ], [
            dict(stretch("Placeholder", [text(placeholder, 28, "#9AA5B1", "MiddleLeft")], inset=16),
                 **({"active": False} if value else {})),
            stretch("Text", [text(value, 30, "#1B2433", "MiddleLeft", richText=False)], inset=16),
        ])

    children = [
        button, disabled,
        toggles,
        toggle("ToggleMusic", 70, "音乐 Music", True),
        toggle("ToggleSound", -20, "音效 Sound", False),
        slider,
        label("SliderCaption", "slider 60 / 100", (330, 10), (320, 40), 26),
        input_field("InputName", -50, "Morvessa", "请输入昵称"),
        input_field("InputPhone", -135, "", "请输入手机号"),
        label("ButtonCaption", "button / disabled", (-330, -135), (300, 40), 26),
        label("ToggleCaption", "toggle group", (-20, -135), (260, 40), 26),
    ]
    return card("Interactive", "Interactive 交互控件", -590, 340, children)


def effects_card():
    burst = node("Burst", (-300, -10), (10, 10), [{
        "type": "ParticleBurst", "sprite": "UI/soft_circle", "startColor": "#FFE27AFF", "endColor": "#FF5A5A00",
        "count": 36, "lifetime": 0.9, "speed": 330, "drag": 4, "startSize": 56, "endSize": 16, "loop": True,
        "interval": 0.9, "prewarm": 0.15, "seed": 7,
    }])
    mover = node("Mover", (250, -10), (36, 36), [
        image("#7AD3FF", "UI/circle"),
        {"type": "Trail", "sprite": "UI/trail", "startColor": "#7AD3FFFF", "endColor": "#B08CFF00", "time": 0.6,
         "startWidth": 36, "endWidth": 4},
        {"type": "OrbitMotion", "radius": 50, "speed": 1500, "startAngle": 0},
    ])
    children = [
        burst,
        label("BurstCaption", "particle burst 粒子", (-80, -10), (300, 44), 28),
        mover,
        label("TrailCaption", "trail 拖尾", (430, -10), (180, 44), 28),
    ]
    return card("Effects", "Effects 特效", -860, 160, children)


def gallery():
    return {
        "name": "WidgetGallery",
        "rect": {"anchoredPosition": [0, 0], "size": [1080, 1920]},
        "components": [{"type": "Canvas", "sortingOrder": 0}],
        "children": [
            stretch("Background", [image("#1B2433")]),
            node("Title", (0, 885), (1040, 80), [text("Widget Gallery 控件展示", 56, WHITE)]),
            images_card(),
            fills_card(),
            texts_card(),
            layers_card(),
            interactive_card(),
            effects_card(),
        ],
    }


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(gallery(), f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
