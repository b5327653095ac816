"""The reward buttons of the home screen's currency bar and the bonus popup's way out.

world.py calls these with itself as `ui`, for its object and component builders:

    reward_ui.currency_bar_buttons(ui, "Canvas/MenuHome")   the row of reward buttons
    reward_ui.popup_close_button(ui, "Canvas/MenuGame/PopupBonusUI")
    reward_ui.shop_buttons(ui, "Canvas/MenuHome/ShopUIHome")   the shop's Gold row
"""

GOLD, GEM = 1, 2
INTER, REWARDED, CURRENCY = 0, 1, 3

BUTTON_SIZE = (250, 130)
GOLD_COLOR = [0.95, 0.7, 0.2, 1]
GEM_COLOR = [0.35, 0.6, 0.95, 1]
AD_COLOR = [0.3, 0.75, 0.35, 1]
GEM_TINT = [0.5, 0.85, 1, 1]
WHITE = [1, 1, 1, 1]

ICONS = {GOLD: ("Sprites/Coin", WHITE), GEM: ("Sprites/Gem", GEM_TINT)}


def _icon(ui, name, currency, pos, size):
    sprite, tint = ICONS[currency]
    return ui.obj(name, [ui.rt(pos, (size, size)), ui.image(tint, sprite, raycast=False)])


def currency_button(ui, name, path, pos, earned, value, mode, color, needed=GEM, price=0):
    """A CurrencyButton: the amount granted on top, the price line (ad icon and "FREE", or the
    paid currency's icon and price) below; the component shows what its mode needs."""
    fields = dict(value=value, textValue=path + "/Value", typeEarned=earned, obtainableBy=mode,
                  rewardedIcon=path + "/RewardedIcon", priceText=path + "/Price")
    if mode == CURRENCY:
        fields.update(typeNeeded=needed, priceCurrency=price, currencyIcon=path + "/CurrencyIcon")
    kids = [
        _icon(ui, "Icon", earned, (-78, 24), 64),
        ui.obj("Value", [ui.rt((30, 24), (150, 64)), ui.text("", 50, bold=True)]),
        ui.obj("RewardedIcon", [ui.rt((-50, -34), (44, 44)),
                                ui.image(WHITE, "Sprites/Star", raycast=False)]),
        ui.obj("Price", [ui.rt((30, -34), (170, 50)), ui.text("", 34, bold=True)]),
    ]
    if mode == CURRENCY:
        kids.append(ui.obj("CurrencyIcon", [ui.rt((-50, -34), (44, 44)),
                                            ui.image(GEM_TINT, "Sprites/Gem", raycast=False)]))
    return ui.obj(name, [
        ui.rt(pos, BUTTON_SIZE, (0, 1), pivot=(0, 0.5)),
        ui.image(color, "Sprites/RoundedRect"),
        ui.comp("Button", targetGraphic=path),
        ui.comp("CurrencyButton", **fields),
    ], kids)


def coin_rewarded(ui, name, path, pos, amount_label="10k"):
    """A CoinRewarded button: 10000 Gold for a rewarded ad, clickable while one is ready."""
    return ui.obj(name, [
        ui.rt(pos, BUTTON_SIZE, (0, 1), pivot=(0, 0.5)),
        ui.image(AD_COLOR, "Sprites/RoundedRect"),
        ui.comp("Button", targetGraphic=path),
        ui.comp("CoinRewarded", currencyWin=10000),
    ], [
        _icon(ui, "Icon", GOLD, (-78, 24), 64),
        ui.obj("Value", [ui.rt((30, 24), (150, 64)), ui.text(amount_label, 50, bold=True)]),
        ui.obj("AdIcon", [ui.rt((-50, -34), (44, 44)),
                          ui.image(WHITE, "Sprites/Star", raycast=False)]),
        ui.obj("Price", [ui.rt((30, -34), (170, 50)), ui.text("FREE", 34, bold=True)]),
    ])


def shop_buttons(ui, shop_path):
    """The shop's own row of ways to earn Gold, along its bottom edge: short of Gold for an egg
    or a potion, the player finds them where the prices are."""
    p = shop_path + "/RewardButtons"
    x0, step, y = 150, 290, -1790
    return ui.obj("RewardButtons", [ui.rt_stretch()], [
        coin_rewarded(ui, "CoinRewarded", p + "/CoinRewarded", (x0, y)),
        currency_button(ui, "GoldForAd", p + "/GoldForAd", (x0 + step, y), GOLD, 250, INTER,
                        GOLD_COLOR),
        currency_button(ui, "GoldForGem", p + "/GoldForGem", (x0 + 2 * step, y), GOLD, 1500,
                        CURRENCY, [0.55, 0.45, 0.85, 1], needed=GEM, price=10),
    ])


def currency_bar_buttons(ui, menu_path):
    """The row under the Gold and Gem balances: one reward button per way of earning."""
    p = menu_path + "/RewardButtons"
    x0, step, y = 60, 280, -225
    return ui.obj("RewardButtons", [ui.rt_stretch()], [
        coin_rewarded(ui, "CoinRewarded", p + "/CoinRewarded", (x0, y)),
        currency_button(ui, "GoldForAd", p + "/GoldForAd", (x0 + step, y), GOLD, 250, INTER,
                        GOLD_COLOR),
        currency_button(ui, "GemFree", p + "/GemFree", (x0 + 2 * step, y), GEM, 5, REWARDED,
                        GEM_COLOR),
        currency_button(ui, "GoldForGem", p + "/GoldForGem", (x0 + 3 * step, y), GOLD, 1500,
                        CURRENCY, [0.55, 0.45, 0.85, 1], needed=GEM, price=10),
    ])


def popup_close_button(ui, popup_path):
    """Dismisses the bonus popup without an ad: the level starts with no bonus."""
    return ui.button("bClose", popup_path + "/bClose", (0, 640), (520, 150),
                     [0.4, 0.42, 0.5, 1], "NO THANKS", anchor=(0.5, 0), font=60)
