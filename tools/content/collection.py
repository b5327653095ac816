"""The main scene's collection sections: the collection order, the home screen's monster view
(stand arrows, name, level and HP, evolution stars and progress, the Evolve and boost buttons,
the egg controls), the first-launch starter panel, the evolution staging with its camera, the
end-of-level egg panels and the egg follower slots. world.py places them in the scene.
"""

# The collection order is part of the save format: the chosen monster is stored as its position
# in this list, so entries are only ever appended, never moved or removed.
COLLECTION = ["Sproutle", "Emberpup", "Aquafin", "Voltmouse", "Pebblit", "Galeowl", "Frostfang",
              "Solaris"]
# The first-launch choices: (collection index, colour of the button).
STARTERS = [(0, [0.45, 0.8, 0.35, 1]), (1, [0.95, 0.45, 0.2, 1]), (2, [0.3, 0.6, 0.95, 1])]

# Where the evolution is staged: away from every map, with its own floor and light ring.
STAGING_POS = [0, 0, 400]

WHITE = [1, 1, 1, 1]
GOLD = [1, 0.85, 0.3, 1]
# Children of the home screen lay out from the bottom edge of the reference layout.
B = (0.5, 0)


def collection_templates(tmpl):
    return [tmpl("Monsters/" + name) for name in COLLECTION]


def _star(h, name, pos, size=110):
    return h.obj(name, [h.rt(pos, (size, size)),
                        h.image([0.2, 0.2, 0.25, 0.8], "Sprites/Star", raycast=False)], [
        h.obj("Fill", [h.rt_stretch(), h.image(GOLD, "Sprites/Star", raycast=False)]),
    ], active=False)


def character_selection(h, p, play_path):
    """The monster view under the home menu at `p` (its path); `play_path` is the Play button."""
    c = p + "/CharacterSelection"
    e = c + "/EggSelection"
    hp = c + "/PanelLevel/HP"
    ev = c + "/EvolvePanel"
    egg_panel = h.obj("EggSelection", [
        h.rt_stretch(),
        h.comp("EggSelectionUI", linkToShop=e + "/LinkToShop", linkToEggs=e + "/LinkToEggs",
               linkToEggsEvolve=e + "/LinkToEggsEvolve", buyEggButton=e + "/bBuyEgg",
               eggButton=e + "/bEgg", eggButtonUnequip=e + "/bEggUnequip",
               trainButton=e + "/bTrain", buyMonsterButton=e + "/bBuyMonster",
               playButton=play_path, eggCounter=e + "/EggCounter/Value",
               characterSelectionUI=c),
    ], [
        # The action buttons under the stand share one place; one or two show at a time.
        h.button("bEgg", e + "/bEgg", (-170, 620), (420, 200), [0.95, 0.75, 0.3, 1], "EQUIP",
                 anchor=B, font=72),
        h.button("bEggUnequip", e + "/bEggUnequip", (-170, 620), (420, 200),
                 [0.6, 0.55, 0.5, 1], "UNEQUIP", anchor=B, font=64),
        h.button("bTrain", e + "/bTrain", (260, 620), (380, 200), [0.28, 0.72, 0.32, 1],
                 "TRAIN", anchor=B, font=72),
        h.button("bBuyEgg", e + "/bBuyEgg", (0, 620), (600, 200), [0.95, 0.65, 0.2, 1],
                 "GET EGG", anchor=B, font=72),
        h.button("bBuyMonster", e + "/bBuyMonster", (0, 620), (600, 200), [0.85, 0.45, 0.9, 1],
                 "BUY", anchor=B, font=72),
        h.obj("EggCounter", [h.rt((-440, 1960), (230, 100), B),
                             h.image([0, 0, 0, 0.35], "Sprites/RoundedRect", raycast=False)], [
            h.obj("Icon", [h.rt((-60, 0), (70, 80)), h.image([1, 0.95, 0.8, 1], "Sprites/Egg",
                                                             raycast=False)]),
            h.obj("Value", [h.rt((35, 0), (140, 90)), h.text("0 / 2", 44, bold=True,
                                                             label=True)]),
        ]),
        h.button("LinkToShop", e + "/LinkToShop", (440, 1960), (230, 100),
                 [0.3, 0.32, 0.4, 0.85], "EGGS", anchor=B, font=44),
        h.button("LinkToEggs", e + "/LinkToEggs", (440, 1960), (230, 100),
                 [0.95, 0.75, 0.3, 0.95], "EGGS", anchor=B, font=44),
        h.button("LinkToEggsEvolve", e + "/LinkToEggsEvolve", (440, 1960), (230, 100),
                 [0.35, 0.85, 0.45, 1], "HATCH!", anchor=B, font=44),
    ])
    return h.obj("CharacterSelection", [
        h.rt_stretch(),
        h.comp("CharacterSelectionUI", eggSelectionUI=e, monsterName=c + "/NameFrame/Name",
               monsterLvl=c + "/PanelLevel/Level/Value", monsterHp=hp + "/Value",
               panelLevel=c + "/PanelLevel", sliderHp=hp,
               stars1Evolve=[c + "/Stars/Star1"],
               stars2Evolve=[c + "/Stars/Star2a", c + "/Stars/Star2b"],
               imgLockedMonster=c + "/Locked", sliderEvolve=ev + "/Bar",
               monsterEvolve=ev + "/Bar/Value", evolveButton=c + "/bEvolve",
               boostXp=c + "/bBoostXp", evolvePanel=ev, blackScreen="Canvas/BlackScreen",
               mapEvolve="MapEvolve",
               hideWhenEvolve=[p + "/bPlay", c + "/bLeft", c + "/bRight", c + "/bMyMonster",
                               c + "/bEvolve", c + "/bBoostXp", c + "/PanelLevel",
                               c + "/EvolvePanel", c + "/Stars", c + "/NameFrame",
                               c + "/PotionHint", e,
                               p + "/Gold", p + "/Gem", p + "/SliderLevelMap", p + "/bSetting"],
               parentMonsterName=c + "/NameFrame",
               potionsItemsToShop=[c + "/PotionHint"],
               bLeft=c + "/bLeft", bRight=c + "/bRight", bMyMonster=c + "/bMyMonster"),
    ], [
        h.button("bLeft", c + "/bLeft", (-510, 1560), (160, 220), [0, 0, 0, 0.3], "<",
                 anchor=B, font=120),
        h.button("bRight", c + "/bRight", (510, 1560), (160, 220), [0, 0, 0, 0.3], ">",
                 anchor=B, font=120),
        h.button("bMyMonster", c + "/bMyMonster", (-440, 1840), (230, 100),
                 [0.25, 0.27, 0.33, 0.85], "MINE", anchor=B, font=44),
        h.obj("Locked", [h.rt((0, 1560), (220, 220), B),
                         h.image([1, 1, 1, 0.9], "Sprites/Lock", raycast=False)], active=False),
        h.obj("Stars", [h.rt((0, 1200), (400, 120), B)], [
            _star(h, "Star1", (0, 0)),
            _star(h, "Star2a", (-65, 0)),
            _star(h, "Star2b", (65, 0)),
        ]),
        h.obj("NameFrame", [h.rt((0, 1080), (820, 120), B),
                            h.image([0, 0, 0, 0.4], "Sprites/RoundedRect", raycast=False)], [
            h.obj("Name", [h.rt_stretch(), h.text("", 76, bold=True, label=True)]),
        ]),
        h.obj("PanelLevel", [h.rt((0, 960), (820, 110), B)], [
            h.obj("Level", [h.rt((-300, 0), (200, 100)),
                            h.image([0.35, 0.65, 1, 1], "Sprites/Circle", raycast=False)], [
                h.obj("Value", [h.rt_stretch(), h.text("1", 56, bold=True, label=True)]),
            ]),
            _hp_slider(h, hp),
        ]),
        h.obj("EvolvePanel", [h.rt((0, 840), (820, 90), B)], [
            _bar(h, ev + "/Bar"),
        ], active=False),
        h.obj("PotionHint", [h.rt((0, 770), (820, 60), B)], [
            h.obj("Text", [h.rt_stretch(), h.text("Low HP: potions in the shop", 42,
                                                  color=[1, 0.6, 0.55, 1])]),
        ], active=False),
        h.button("bEvolve", c + "/bEvolve", (420, 840), (300, 120), [0.35, 0.85, 0.45, 1],
                 "EVOLVE", anchor=B, font=52),
        h.button("bBoostXp", c + "/bBoostXp", (420, 840), (300, 120), [0.95, 0.65, 0.2, 1],
                 "BOOST", anchor=B, font=52, children=[
                     h.obj("AdIcon", [h.rt((-120, 0), (60, 60)),
                                      h.image(WHITE, "Sprites/Star", raycast=False)])]),
        egg_panel,
    ])


def _hp_slider(h, path):
    s = h.slider("HP", path, (90, 0), (560, 60), (0.35, 0.85, 0.35, 1))
    s["children"].append(h.obj("Value", [h.rt_stretch(), h.text("0 / 0", 40, bold=True,
                                                                label=True)]))
    return s


def _bar(h, path):
    s = h.slider("Bar", path, (-130, 0), (560, 50), (0.55, 0.45, 1, 1), value=0)
    s["children"].append(h.obj("Value", [h.rt_stretch(), h.text("0/0", 38, bold=True,
                                                                label=True)]))
    return s


def select_first_monster(h, p):
    """The first-launch panel: one button per starter."""
    f = p + "/SelectFirstMonster"
    buttons = []
    for i, (index, color) in enumerate(STARTERS):
        name = COLLECTION[index]
        x = (i - 1) * 380
        buttons.append(h.obj("Starter" + name, [
            h.rt((x, -60), (340, 420)), h.image(color, "Sprites/RoundedRect"),
            h.comp("Button", targetGraphic=f + "/Starter" + name),
            h.comp("StarterButton", index=index),
        ], [
            h.obj("Egg", [h.rt((0, 40), (200, 240)),
                          h.image([1, 0.97, 0.88, 1], "Sprites/Egg", raycast=False)]),
            h.obj("Name", [h.rt((0, -150), (320, 90)), h.text(name, 52, bold=True)]),
        ]))
    return h.obj("SelectFirstMonster", [
        h.rt((0, 0), (1248, 900), (0.5, 0.5)),
        h.image([0.1, 0.12, 0.18, 0.88], "Sprites/RoundedRect"),
        h.comp("SelectFirstMonster"),
    ], [
        h.text_obj("Hint", "Choose your first monster!", (0, 330), (1150, 140), font=70,
                   bold=True, color=[1, 0.95, 0.6, 1]),
    ] + buttons, active=False)


def black_screen(h):
    return h.obj("BlackScreen", [h.rt_stretch(), h.image([0, 0, 0, 0], raycast=False)],
                 active=False)


def staging(h):
    """The evolution stage: a lit pedestal away from the maps; its first child holds the
    evolving monster."""
    return h.obj("MapEvolve", [], [
        h.obj("Pivot", pos=[0, 0.25, 0]),
        # Where the evolution camera looks: the middle of a full-size monster.
        h.obj("Focus", pos=[0, 1.2, 0]),
        h.part("Floor", "cylinder", [30, 0.2, 30], [0.16, 0.14, 0.26, 1], pos=[0, -0.1, 0]),
        h.part("Pedestal", "cylinder", [2.6, 0.25, 2.6], [0.85, 0.8, 0.95, 1],
               pos=[0, 0.05, 0]),
        h.fx("Glow", "cylinder", [3.4, 0.02, 3.4], [0.7, 0.55, 1, 0.45], pos=[0, 0.2, 0]),
        h.fx("Halo", "sphere", [5, 5, 5], [0.55, 0.45, 1, 0.12], pos=[0, 1.2, 0]),
    ], pos=STAGING_POS, active=False)


def egg_progress(h, p):
    """The egg panel of a result screen at `p`: two rows, one per follower slot."""
    e = p + "/EggProgress"
    rows = []
    for i in range(2):
        r = e + "/Egg%d" % i
        rows.append(h.obj("Egg%d" % i, [h.rt((0, 80 - i * 170), (900, 150)),
                                        h.image([0, 0, 0, 0.35], "Sprites/RoundedRect",
                                                raycast=False)], [
            h.obj("Icon", [h.rt((-370, 0), (110, 130)),
                           h.image([1, 0.95, 0.8, 1], "Sprites/Egg", raycast=False)]),
            h.slider("Bar", r + "/Bar", (40, 0), (560, 56), (0.55, 0.45, 1, 1), value=0),
            h.obj("Count", [h.rt((-110, -52), (300, 50)), h.text("0", 40, bold=True,
                                                               label=True, align=5)]),
            h.obj("Target", [h.rt((190, -52), (300, 50)), h.text("/0", 40, label=True,
                                                                align=3)]),
            h.button("bEvolve", r + "/bEvolve", (40, 0), (420, 120), [0.35, 0.85, 0.45, 1],
                     "HATCH", font=56),
        ], active=False))
    rows_paths = [e + "/Egg%d" % i for i in range(2)]
    return h.obj("EggProgress", [
        h.rt((0, 960), (1000, 400), (0.5, 0)),
        h.comp("EggProgress", eggParent=rows_paths,
               iconEgg=[r + "/Icon" for r in rows_paths],
               sliderXP=[r + "/Bar" for r in rows_paths],
               tmpXP=[r + "/Count" for r in rows_paths],
               tmpXPAfterCounter=[r + "/Target" for r in rows_paths],
               evolve=[r + "/bEvolve" for r in rows_paths]),
    ], rows)


def follower(h):
    """The component of an egg slot: it trails the player."""
    return h.comp("Follower", target="Player", followDistance=1.6)
