"""The shop's content for the main scene: the consumable items, the shop panel with its three
tabs (eggs, potions, legendary monsters), the button that opens it, the item buttons beside the
home stand, the bot-name list's owner and the egg row template.

world.py imports this module and passes itself in (`w`) for the object and UI builders, so the
two files share one set of helpers. Prices and heal amounts are checked here: a value that is
not a whole number of 0 or more stops the generator with the file and field named.
"""

import reward_ui  # noqa: E402  the shop's Gold row

SHOP = "Canvas/MenuHome/ShopUIHome"
ITEMS = "Game/Items"
EGG_ROW = "Shop/ItemEggRow"
BOT_NAMES = "Texts/BotUsernames"
# The monster view's buttons that lead to the shop's egg and legendary pages.
EGG_SELECTION = "Canvas/MenuHome/CharacterSelection/EggSelection"

# id, shown name, tint, price (Gold), heal points
POTIONS = [
    ("potion_small", "Small Potion", [1.0, 0.42, 0.45, 1], 100, 30),
    ("potion_large", "Big Potion", [0.55, 0.5, 1.0, 1], 250, 100),
]
EGG_PRICE = 600
# The legendary monsters of the collection and their prices (25000 Gold unless said otherwise).
LEGENDARY = [("Frostfang", 25000), ("Solaris", 30000)]

TAB_GREY = [0.5, 0.5, 0.5, 1]
PANEL = [0.12, 0.13, 0.18, 1]
# Tab captions are dark: the shop tints the chosen tab white and the others grey.
TAB_TEXT = [0.12, 0.13, 0.18, 1]
ROW = [0.2, 0.22, 0.3, 1]
BUY = [0.3, 0.72, 0.35, 1]


def check_amount(file, field, value):
    """A price or heal amount: a whole number of 0 or more (bool is not a number here)."""
    if isinstance(value, bool) or not isinstance(value, int) or value < 0:
        raise SystemExit("%s: %s: must be a whole number of 0 or more, got %r"
                           % (file, field, value))
    return value


def check_all(file="Scenes/Main.json"):
    for uid, _, _, price, heal in POTIONS:
        check_amount(file, "%s/%s.itemCost" % (ITEMS, uid), price)
        check_amount(file, "%s/%s.healPoint" % (ITEMS, uid), heal)
    for name, price in LEGENDARY:
        check_amount(file, "%s/MonsterContent/%s.price" % (SHOP, name), price)
    check_amount(EGG_ROW + ".json", "ItemEggUI.price", EGG_PRICE)


def items(w):
    """The consumable items: data only, on an always-active object under Game."""
    return w.obj("Items", children=[
        w.obj(uid, [w.comp("ItemBehaviourPotion", uniqueId=uid, itemType=2,
                           icon="Sprites/Potion", itemCost=price, healPoint=heal)])
        for uid, _, _, price, heal in POTIONS
    ])


def usernames(w):
    return w.obj("UsernamesManager", [w.comp("UsernamesManager", botsUsernames=BOT_NAMES)])


def coin_price(w, name, pos, size=(300, 110), font=52):
    return w.obj(name, [w.rt(pos, size)], [
        w.obj("Coin", [w.rt((-size[0] / 2 + 45, 0), (70, 70)),
                       w.image(w.WHITE, "Sprites/Coin", raycast=False)]),
        w.obj("Amount", [w.rt((30, 0), (size[0] - 90, size[1])),
                         w.text("0", font, align=3, bold=True, label=True)]),
    ])


def potion_row(w, path, index, uid, name, tint, heal):
    row = path + "/" + uid
    return w.obj(uid, [
        w.rt((0, 330 - index * 300), (1000, 260)), w.image(ROW, "Sprites/RoundedRect"),
        w.comp("ItemShopRow", item=ITEMS + "/" + uid, buyButton=row + "/bBuy",
               iconImage=row + "/Icon", priceText=row + "/bBuy/Price/Amount",
               stockText=row + "/Stock"),
    ], [
        w.obj("Icon", [w.rt((-390, 0), (190, 190)),
                       w.image(tint, "Sprites/Potion", raycast=False, preserveAspect=True)]),
        w.text_obj("Name", name, (-90, 45), (380, 80), font=56, align=3, bold=True),
        w.text_obj("Heal", "+%d HP" % heal, (-90, -40), (380, 70), font=46, align=3,
                   color=[0.6, 1, 0.6, 1]),
        w.text_obj("Stock", "X0", (160, 0), (140, 80), font=50, bold=True, label=True),
        w.obj("bBuy", [w.rt((350, 0), (260, 150)), w.image(BUY, "Sprites/RoundedRect"),
                       w.comp("Button", targetGraphic=row + "/bBuy")], [
            coin_price(w, "Price", (0, 0), size=(240, 110)),
        ]),
    ])


def legendary_row(w, path, index, name, price):
    row = path + "/" + name
    return w.obj(name, [
        w.rt((0, 330 - index * 340), (1000, 300)), w.image(ROW, "Sprites/RoundedRect"),
        w.comp("MonsterInAppUI", monster=w.tmpl("Monsters/" + name), price=price,
               monsterIcon=row + "/Icon", monsterName=row + "/Name",
               monsterPrice=row + "/bBuy/Price/Amount", bBuy=row + "/bBuy"),
    ], [
        w.obj("Frame", [w.rt((-370, 0), (250, 250)),
                        w.image([1, 0.82, 0.3, 1], "Sprites/Circle", raycast=False)]),
        w.obj("Icon", [w.rt((-370, 0), (210, 210)),
                       w.image(w.WHITE, "Sprites/Star", raycast=False, preserveAspect=True)]),
        w.text_obj("Name", name, (-20, 50), (420, 90), font=62, align=3, bold=True, label=True),
        w.text_obj("Tag", "Legendary", (-20, -40), (420, 70), font=44, align=3,
                   color=[1, 0.85, 0.35, 1]),
        w.obj("bBuy", [w.rt((340, 0), (280, 160)), w.image(BUY, "Sprites/RoundedRect"),
                       w.comp("Button", targetGraphic=row + "/bBuy")], [
            coin_price(w, "Price", (0, 0), size=(260, 110), font=56),
        ]),
    ])


def tab_button(w, name, path, x, caption, color):
    return w.obj(name, [w.rt((x, 720), (320, 140)), w.image(color, "Sprites/RoundedRect"),
                        w.comp("Button", targetGraphic=path + "/" + name)], [
        w.obj("Label", [w.rt_stretch(), w.text(caption, 52, color=TAB_TEXT, bold=True)]),
    ])


def shop_panel(w):
    """The shop panel inside the home menu; the inventory button opens and closes it."""
    p = SHOP
    eggs = w.obj("EggsContent", [w.rt((0, -80), (1040, 1400))], [
        w.text_obj("Hint", "Hatch a new friend!", (0, 640), (1000, 80), font=48,
                   color=[1, 0.95, 0.7, 1]),
        # Rows are stacked from the top by the shop as it adds them.
        w.obj("List", [w.rt((0, -40), (1040, 1240))]),
    ])
    potions = w.obj("PotionContent", [w.rt((0, -80), (1040, 1400))], [
        w.text_obj("Hint", "Potions heal the monster on the stand.", (0, 640), (1000, 80),
                   font=46, color=[1, 0.95, 0.7, 1]),
    ] + [potion_row(w, p + "/PotionContent", i, uid, name, tint, heal)
         for i, (uid, name, tint, _, heal) in enumerate(POTIONS)], active=False)
    legends = w.obj("MonsterContent", [w.rt((0, -80), (1040, 1400)),
                                       w.comp("MonsterLegendaryUI")], [
        w.text_obj("Hint", "Legendary monsters, ready to fight.", (0, 640), (1000, 80),
                   font=46, color=[1, 0.95, 0.7, 1]),
    ] + [legendary_row(w, p + "/MonsterContent", i, name, price)
         for i, (name, price) in enumerate(LEGENDARY)], active=False)
    return w.obj("ShopUIHome", [
        w.rt((0, -60), (1140, 1900)), w.image(PANEL, "Sprites/RoundedRect"),
        w.comp("ShopUIHome", prefabItemEggUI=w.tmpl(EGG_ROW), eggsContentChild=p + "/EggsContent/List",
               EggsContent=p + "/EggsContent", PotionContent=p + "/PotionContent",
               MonsterContent=p + "/MonsterContent", EggBtn=p + "/EggBtn",
               PotionBtn=p + "/PotionBtn", MonsterBtn=p + "/MonsterBtn"),
    ], [
        w.text_obj("Title", "SHOP", (0, 860), (600, 120), font=84, bold=True),
        w.button("bClose", p + "/bClose", (480, 860), (130, 130), [0.75, 0.3, 0.3, 1], "X",
                 font=64),
        tab_button(w, "EggBtn", p, -350, "EGGS", TAB_GREY),
        tab_button(w, "PotionBtn", p, 0, "POTIONS", w.WHITE),
        tab_button(w, "MonsterBtn", p, 350, "LEGENDS", TAB_GREY),
        eggs, potions, legends,
        reward_ui.shop_buttons(w, p),
    ])


def shop_button(w, path):
    """The home menu's shop button and the InventoryManager that toggles the panel."""
    b = path + "/bShop"
    return w.obj("bShop", [
        w.rt((120, 600), (190, 190), (0, 0)), w.image([0.95, 0.7, 0.2, 1], "Sprites/Circle"),
        w.comp("Button", targetGraphic=b),
        w.comp("InventoryManager", openShop=b, closeShop=SHOP + "/bClose", shopUI=SHOP,
               shopPrompts=[path + "/ItemButtons/ShopPrompt"],
               eggPrompts=[EGG_SELECTION + "/bBuyEgg", EGG_SELECTION + "/LinkToShop"],
               legendaryPrompts=[EGG_SELECTION + "/bBuyMonster"]),
    ], [
        w.obj("Icon", [w.rt((0, 15), (100, 100)), w.image(w.WHITE, "Sprites/Coin",
                                                           raycast=False)]),
        w.text_obj("Label", "SHOP", (0, -62), (190, 60), font=40, bold=True),
    ])


def item_buttons(w, path):
    """Beside the stand: a use button per potion, and a prompt towards the shop."""
    base = path + "/ItemButtons"
    kids = []
    for i, (uid, _, tint, _, _) in enumerate(POTIONS):
        b = base + "/" + uid
        kids.append(w.obj(uid, [
            w.rt((0, 240 - i * 240), (200, 200)), w.image([0.15, 0.16, 0.22, 0.9],
                                                          "Sprites/Circle"),
            w.comp("Button", targetGraphic=b),
            w.comp("ButtonItem", itemLink=ITEMS + "/" + uid, activeButton=b,
                   imageItem=b + "/Icon", textQuantity=b + "/Quantity", shopItem=False),
        ], [
            w.obj("Icon", [w.rt((0, 5), (140, 140)),
                           w.image(tint, "Sprites/Potion", raycast=False, preserveAspect=True)]),
            w.text_obj("Quantity", "X0", (45, -70), (120, 60), font=42, bold=True, label=True),
        ], scale=[0, 0, 0]))
    prompt = base + "/ShopPrompt"
    kids.append(w.obj("ShopPrompt", [
        w.rt((0, -240), (200, 200)), w.image([0.95, 0.7, 0.2, 1], "Sprites/Circle"),
        w.comp("Button", targetGraphic=prompt),
        w.comp("ButtonItem", itemLink=ITEMS + "/" + POTIONS[0][0], activeButton=prompt,
               imageItem=prompt + "/Icon", textQuantity=prompt + "/Plus", shopItem=True),
    ], [
        w.obj("Icon", [w.rt((0, 5), (130, 130)),
                       w.image(POTIONS[0][2], "Sprites/Potion", raycast=False,
                               preserveAspect=True)]),
        w.text_obj("Plus", "+", (55, -60), (80, 80), font=64, bold=True),
    ]))
    # Left of the stand, below the browse arrow and beside the monster's name and level.
    return w.obj("ItemButtons", [w.rt((120, 1060), (220, 700), (0, 0))], kids)


def egg_row(w):
    """The template of one egg row; the shop copies it once per egg for sale."""
    return w.obj("ItemEggRow", [
        w.rt((0, 0), (1000, 220), (0.5, 1)), w.image(ROW, "Sprites/RoundedRect"),
        w.comp("Button", targetGraphic=""),
        w.comp("ItemEggUI", iconEgg="Icon", textName="Name", textCount="Price/Amount",
               price=EGG_PRICE),
    ], [
        w.obj("Icon", [w.rt((-390, 0), (170, 170)),
                       w.image(w.WHITE, "Sprites/Egg", raycast=False, preserveAspect=True)]),
        w.text_obj("Name", "", (-90, 0), (420, 90), font=56, align=3, bold=True),
        coin_price(w, "Price", (330, 0), size=(280, 120), font=56),
    ])


def files(w):
    check_all()
    return {EGG_ROW + ".json": egg_row(w)}
