"""The kit's settings window and its debug window (assets/Kit/SettingsWindow.json).

world.py writes it with the other content; it builds with world.py's object helpers, handed in as
`w`. Every label carries a key of the language files (i18n_text.py) and an I18nElement, except
the version line, whose text the window writes, and the debug buttons' titles.
"""

PANEL = [0.14, 0.15, 0.2, 0.98]
ROW = [0.2, 0.22, 0.29, 1]
GREEN = [0.28, 0.68, 0.33, 1]
RED = [0.75, 0.28, 0.25, 1]
GREY = [0.3, 0.32, 0.4, 1]
WHITE = [1, 1, 1, 1]


def label(w, name, key, pos, size, anchor=(0.5, 0.5), font=56, bold=False, align=4):
    """A translated label: its text is the key. A label anchored at a side grows from it."""
    o = w.text_obj(name, key, pos, size, anchor=anchor, font=font, bold=bold, align=align)
    if anchor[0] in (0, 1) and anchor[1] == 0.5:
        o["components"][0]["pivot"] = [anchor[0], 0.5]
    o["components"].append(w.comp("I18nElement"))
    return o


def key_button(w, name, path, pos, size, color, key, anchor=(0.5, 0.5), font=56):
    b = w.button(name, path, pos, size, color, anchor=anchor)
    b.setdefault("children", []).append(
        label(w, "Label", key, (0, 0), (size[0] - 30, size[1]), font=font, bold=True))
    b["children"][-1]["components"][0] = w.rt_stretch()
    return b


def icon_button(w, name, path, pos, size, color, sprite, anchor=(0.5, 0.5)):
    return w.obj(name, [w.rt(pos, size, anchor), w.image(color, "Sprites/Circle"),
                        w.comp("Button", targetGraphic=path)], [
        w.obj("Icon", [w.rt_stretch(size[0] * 0.25), w.image(WHITE, sprite, raycast=False)]),
    ])


def toggle(w, name, path, pos, size, inverted=False, anchor=(0.5, 0.5)):
    """A switch: a rounded box and its check mark (a cross over the box when inverted)."""
    kind = "KPInvertedToggle" if inverted else "Toggle"
    mark = "Sprites/Cross" if inverted else "Sprites/Check"
    return w.obj(name, [w.rt(pos, size, anchor), w.image(GREY, "Sprites/RoundedRect"),
                        w.comp(kind, targetGraphic=path, graphic=path + "/Mark", isOn=True)], [
        w.obj("Mark", [w.rt_stretch(size[0] * 0.18), w.image(WHITE, mark, raycast=False)]),
    ])


def sound_row(w, name, path, key, y):
    return w.obj(name, [w.rt((0, y), (920, 200), (0.5, 1)), w.image(ROW, "Sprites/RoundedRect",
                                                                    raycast=False)], [
        label(w, "Title", key, (40, 45), (560, 90), font=54, anchor=(0, 0.5), align=3),
        toggle(w, "Toggle", path + "/Toggle", (-90, 45), (110, 110), anchor=(1, 0.5)),
        w.slider("Slider", path + "/Slider", (0, -50), (820, 50), [1, 0.8, 0.25, 1],
                 max_value=10, value=10, interactable=True),
    ])


def lang_selector(w, path):
    return w.obj("LangSelector", [w.rt((0, 0), (180, 120)), w.image(WHITE, "Sprites/I18n/EN",
                                                                   preserveAspect=True),
                                  w.comp("Button", targetGraphic=path),
                                  w.comp("LangSelector", bLang=path, icon=path)])


def input_field(w, name, path, pos, size, placeholder_key, masked=False, decimal=False, limit=0):
    shown = "Masked" if masked else "Text"
    fields = {"placeholder": path + "/Placeholder", "characterLimit": limit}
    if not masked:
        fields["textComponent"] = path + "/Text"
    if decimal:
        fields["contentType"] = 2
    ph = label(w, "Placeholder", placeholder_key, (0, 0), (size[0] - 60, size[1]), font=48,
               align=3)
    ph["components"][1]["color"] = [0.45, 0.45, 0.5, 1]
    return w.obj(name, [w.rt(pos, size), w.image([0.95, 0.95, 0.97, 1], "Sprites/RoundedRect"),
                        w.comp("InputField", targetGraphic=path, **fields)], [
        ph,
        w.obj(shown, [w.rt((0, 0), (size[0] - 60, size[1])),
                      w.text("", 56, [0, 0, 0, 1], align=3)]),
    ])


def page(w, name, size, children, active=False):
    return w.obj(name, [w.rt((0, 0), size), w.image(PANEL, "Sprites/RoundedRect")], children,
                 active=active)


def ok_cancel(w, path, ok, cancel, y=90):
    return [
        key_button(w, cancel, path + "/" + cancel, (-210, y), (360, 130), RED, "common_cancel",
                   anchor=(0.5, 0)),
        key_button(w, ok, path + "/" + ok, (210, y), (360, 130), GREEN, "common_ok",
                   anchor=(0.5, 0)),
    ]


def debug_window(w, p):
    pwd = p + "/PwdPopup"
    cheats = p + "/Cheats"
    ab = p + "/AbInput"
    custom = p + "/CustomInput"
    return w.obj("DebugWindow", [
        w.rt_stretch(), w.image([0, 0, 0, 0.7]),
        w.comp("SettingsDebugWindow", pwdPopup=pwd, pwdInput=pwd + "/Input",
               pwdShown=pwd + "/Input/Masked", bPwdCancel=pwd + "/bCancel", bPwdOk=pwd + "/bOk",
               cheatsWindow=cheats, bClose=cheats + "/bClose",
               pfDebugButton=p + "/DebugButton", cheatsContent=cheats + "/Content",
               bMediationDebugger=cheats + "/Content/bMediationDebugger",
               bChooseAB=cheats + "/Content/bChooseAB",
               abInputWindow=ab, abDropdown=ab + "/Dropdown", bAbCancel=ab + "/bCancel",
               bAbOk=ab + "/bOk", customInputWindow=custom, customInput=custom + "/Input",
               bInputCancel=custom + "/bCancel", bInputOk=custom + "/bOk"),
    ], [
        page(w, "PwdPopup", (1000, 560), [
            label(w, "Title", "debug_password", (0, -80), (900, 100), (0.5, 1), bold=True),
            input_field(w, "Input", pwd + "/Input", (0, 30), (860, 140), "debug_password_hint",
                        masked=True, limit=64),
        ] + ok_cancel(w, pwd, "bOk", "bCancel"), active=True),
        page(w, "Cheats", (1000, 1500), [
            label(w, "Title", "debug_title", (0, -80), (800, 100), (0.5, 1), bold=True),
            icon_button(w, "bClose", cheats + "/bClose", (-80, -80), (110, 110), RED,
                        "Sprites/Cross", anchor=(1, 1)),
            w.obj("Content", [w.rt((0, -200), (900, 1200), (0.5, 1), pivot=(0.5, 1))], [
                key_button(w, "bMediationDebugger", cheats + "/Content/bMediationDebugger",
                           (0, -70), (860, 120), GREY, "debug_mediation", anchor=(0.5, 1),
                           font=48),
                key_button(w, "bChooseAB", cheats + "/Content/bChooseAB", (0, -210), (860, 120),
                           GREY, "debug_choose_ab", anchor=(0.5, 1), font=48),
            ]),
        ]),
        page(w, "AbInput", (1000, 600), [
            label(w, "Title", "debug_ab_title", (0, -80), (900, 100), (0.5, 1), bold=True),
            w.obj("Dropdown", [w.rt((0, 40), (860, 120)), w.image(ROW, "Sprites/RoundedRect"),
                               w.comp("Dropdown", targetGraphic=ab + "/Dropdown",
                                      captionText=ab + "/Dropdown/Caption")], [
                w.obj("Caption", [w.rt_stretch(), w.text("", 52)]),
            ]),
        ] + ok_cancel(w, ab, "bOk", "bCancel")),
        page(w, "CustomInput", (1000, 560), [
            label(w, "Title", "debug_value_title", (0, -80), (900, 100), (0.5, 1), bold=True),
            input_field(w, "Input", custom + "/Input", (0, 30), (860, 140), "debug_value_hint",
                        decimal=True, limit=32),
        ] + ok_cancel(w, custom, "bOk", "bCancel")),
        # The template of the debug buttons; CreateButton copies it into Content.
        w.obj("DebugButton", [w.rt((0, 0), (860, 120), (0.5, 1)),
                              w.image(GREY, "Sprites/RoundedRect"),
                              w.comp("Button", targetGraphic=p + "/DebugButton")], [
            w.obj("Label", [w.rt_stretch(), w.text("", 48, bold=True)]),
        ], active=False),
    ], active=False)


def settings_window(w):
    r = ""  # paths from the template's root
    main = "Main"
    bts = main + "/PanelBts"
    return w.obj("SettingsWindow", [
        w.rt_stretch(),
        w.comp("Canvas", renderMode=0, sortingOrder=100),
        w.comp("CanvasScaler", uiScaleMode=1, referenceResolution=[1248, 2688],
               matchWidthOrHeight=0),
        w.comp("SettingsWindow", bClose=main + "/bClose", bCloseBlackBG="BlackBG",
               bDataPrivacy=main + "/bDataPrivacy", buttonsParent=main, panelBts=bts,
               soundEffectsParent=bts + "/SoundEffects",
               bSoundEffect=bts + "/SoundEffects/Toggle",
               sSoundEffect=bts + "/SoundEffects/Slider", soundMusicParent=bts + "/SoundMusic",
               bSoundMusic=bts + "/SoundMusic/Toggle", sSoundMusic=bts + "/SoundMusic/Slider",
               bVibration=bts + "/Vibration/Toggle", bLang=bts + "/bLang",
               iLang=bts + "/bLang/Flag", langsContent="Langs",
               langSelectors=["Langs/LangSelector"], tVersion=main + "/bVersion/Text",
               bVersion=main + "/bVersion", debugWindow="DebugWindow"),
    ], [
        w.obj("BlackBG", [w.rt_stretch(), w.image([0, 0, 0, 0.6]),
                          w.comp("Button", targetGraphic="BlackBG")]),
        w.obj(main, [w.rt((0, 0), (1040, 1640)), w.image(PANEL, "Sprites/RoundedRect")], [
            label(w, "Title", "settings_title", (0, -100), (800, 120), (0.5, 1), font=80,
                  bold=True),
            icon_button(w, "bClose", main + "/bClose", (-90, -90), (120, 120), RED,
                        "Sprites/Cross", anchor=(1, 1)),
            w.obj("PanelBts", [w.rt((0, -220), (1040, 1000), (0.5, 1), pivot=(0.5, 1))], [
                sound_row(w, "SoundEffects", bts + "/SoundEffects", "settings_sound", -100),
                sound_row(w, "SoundMusic", bts + "/SoundMusic", "settings_music", -330),
                w.obj("Vibration", [w.rt((0, -510), (920, 130), (0.5, 1)),
                                    w.image(ROW, "Sprites/RoundedRect", raycast=False)], [
                    label(w, "Title", "settings_vibration", (40, 0), (600, 90), font=54,
                          anchor=(0, 0.5), align=3),
                    toggle(w, "Toggle", bts + "/Vibration/Toggle", (-90, 0), (110, 110),
                           anchor=(1, 0.5)),
                ]),
                w.obj("bLang", [w.rt((0, -680), (920, 150), (0.5, 1)),
                                w.image(ROW, "Sprites/RoundedRect"),
                                w.comp("Button", targetGraphic=bts + "/bLang")], [
                    label(w, "Title", "settings_language", (40, 0), (600, 90), font=54,
                          anchor=(0, 0.5), align=3),
                    w.obj("Flag", [w.rt((-110, 0), (150, 100), (1, 0.5)),
                                   w.image(WHITE, "Sprites/I18n/EN", raycast=False,
                                           preserveAspect=True)]),
                ]),
            ]),
            key_button(w, "bDataPrivacy", main + "/bDataPrivacy", (0, 260), (700, 130), GREY,
                       "settings_privacy", anchor=(0.5, 0), font=50),
            w.obj("bVersion", [w.rt((0, 100), (900, 90), (0.5, 0)), w.image([0, 0, 0, 0]),
                               w.comp("Button", targetGraphic=main + "/bVersion")], [
                w.obj("Text", [w.rt_stretch(), w.text("", 40, [0.7, 0.72, 0.8, 1])]),
            ]),
        ]),
        w.obj("Langs", [w.rt((0, 0), (1100, 260)), w.image(PANEL, "Sprites/RoundedRect"),
                        w.comp("HorizontalLayoutGroup", spacing=30, childAlignment=4)],
              [lang_selector(w, "Langs/LangSelector")], active=False),
        debug_window(w, "DebugWindow"),
    ])


def files(w):
    return {"Kit/SettingsWindow.json": settings_window(w)}
