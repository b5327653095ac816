"""The result screens' row of what the level won: Gold beside a coin, then XP."""


def level_gains(w, path):
    """The "LevelGains" row under a result menu at `path` (its parent's path); `w` is the
    world module with the UI helpers."""
    p = path + "/LevelGains"
    gold_color = [1, 0.86, 0.3, 1]
    xp_color = [0.6, 0.85, 1, 1]
    return w.obj("LevelGains", [
        w.rt((0, -1330), (1000, 150), (0.5, 1)),
        w.comp("LevelGains", textGold=p + "/Gold/Value", textXp=p + "/Xp/Value"),
    ], [
        w.obj("Gold", [w.rt((-240, 0), (440, 150))], [
            w.obj("Icon", [w.rt((-150, 0), (110, 110)), w.image(w.WHITE, "Sprites/Coin",
                                                                raycast=False)]),
            w.obj("Value", [w.rt((60, 0), (300, 150)),
                            w.text("+0", 84, gold_color, align=3, bold=True)]),
        ]),
        w.obj("Xp", [w.rt((240, 0), (440, 150))], [
            w.obj("Value", [w.rt((0, 0), (440, 150)),
                            w.text("+0 XP", 84, xp_color, align=4, bold=True)]),
        ]),
    ])
