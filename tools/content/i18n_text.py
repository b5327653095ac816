"""The language files and the labelling of the scene's texts.

    KIT   the kit's own texts (settings and debug windows), written to assets/I18nBase/<CODE>.json
    GAME  the game's texts, written to assets/I18n/<CODE>.json

Each entry is key: (EN, FR, ES, DE, PT). A label in a template shows a key as its text and carries
an I18nElement; localise() gives every label of the scene whose text is an English text of GAME
its key and the element, so the scene builders can keep writing plain English.
"""

LANGS = ["EN", "FR", "ES", "DE", "PT"]

KIT = {
    "settings_title": ("SETTINGS", "PARAMÈTRES", "AJUSTES", "EINSTELLUNGEN", "DEFINIÇÕES"),
    "settings_sound": ("Sound effects", "Effets sonores", "Efectos de sonido", "Soundeffekte",
                       "Efeitos sonoros"),
    "settings_music": ("Music", "Musique", "Música", "Musik", "Música"),
    "settings_vibration": ("Vibration", "Vibrations", "Vibración", "Vibration", "Vibração"),
    "settings_language": ("Language", "Langue", "Idioma", "Sprache", "Idioma"),
    "settings_privacy": ("Privacy choices", "Confidentialité", "Privacidad", "Datenschutz",
                         "Privacidade"),
    "common_ok": ("OK", "OK", "Aceptar", "OK", "OK"),
    "common_cancel": ("Cancel", "Annuler", "Cancelar", "Abbrechen", "Cancelar"),
    "debug_title": ("DEBUG", "DÉBOGAGE", "DEPURACIÓN", "DEBUG", "DEPURAÇÃO"),
    "debug_password": ("Password", "Mot de passe", "Contraseña", "Passwort", "Palavra-passe"),
    "debug_password_hint": ("Tap to type", "Touchez pour écrire", "Toca para escribir",
                            "Zum Tippen berühren", "Toque para escrever"),
    "debug_mediation": ("Mediation debugger", "Débogueur de médiation",
                        "Depurador de mediación", "Mediations-Debugger",
                        "Depurador de mediação"),
    "debug_choose_ab": ("Choose A/B sample", "Choisir l'échantillon A/B",
                        "Elegir muestra A/B", "A/B-Gruppe wählen", "Escolher amostra A/B"),
    "debug_ab_title": ("A/B sample", "Échantillon A/B", "Muestra A/B", "A/B-Gruppe",
                       "Amostra A/B"),
    "debug_value_title": ("New value", "Nouvelle valeur", "Nuevo valor", "Neuer Wert",
                          "Novo valor"),
    "debug_value_hint": ("Tap to type", "Touchez pour écrire", "Toca para escribir",
                         "Zum Tippen berühren", "Toque para escrever"),
}

GAME = {
    "home_play": ("PLAY", "JOUER", "JUGAR", "SPIELEN", "JOGAR"),
    "home_first_monster": ("Choose your first monster!", "Choisis ton premier monstre !",
                           "¡Elige tu primer monstruo!", "Wähle dein erstes Monster!",
                           "Escolhe o teu primeiro monstro!"),
    "home_settings": ("II", "II", "II", "II", "II"),
    "hud_boss": ("BOSS", "BOSS", "JEFE", "BOSS", "CHEFE"),
    "hud_back": ("<", "<", "<", "<", "<"),
    "bonus_title": ("Pick a bonus!", "Choisis un bonus !", "¡Elige un bonus!",
                    "Wähle einen Bonus!", "Escolhe um bónus!"),
    "bonus_gold": ("Gold x2", "Or x2", "Oro x2", "Gold x2", "Ouro x2"),
    "bonus_gold_detail": ("Every coin is worth double", "Chaque pièce vaut double",
                          "Cada moneda vale el doble", "Jede Münze zählt doppelt",
                          "Cada moeda vale o dobro"),
    "bonus_xp": ("XP x2", "XP x2", "EXP x2", "EP x2", "XP x2"),
    "bonus_xp_detail": ("Every spirit gives double XP", "Chaque esprit donne double XP",
                        "Cada espíritu da el doble de EXP", "Jeder Geist gibt doppelte EP",
                        "Cada espírito dá o dobro de XP"),
    "bonus_nocd": ("No cooldown", "Sans recharge", "Sin recarga", "Keine Abklingzeit",
                   "Sem recarga"),
    "bonus_nocd_detail": ("Spells recover in one second", "Les sorts se rechargent en une seconde",
                          "Los hechizos se recargan en un segundo",
                          "Zauber laden in einer Sekunde nach",
                          "Os feitiços recarregam num segundo"),
    "bonus_shield": ("Shield", "Bouclier", "Escudo", "Schild", "Escudo"),
    "bonus_shield_detail": ("Hits hurt half as much", "Les coups font moitié moins mal",
                            "Los golpes duelen la mitad", "Treffer schmerzen nur halb so sehr",
                            "Os golpes doem metade"),
    "bonus_no_thanks": ("NO THANKS", "NON MERCI", "NO, GRACIAS", "NEIN DANKE", "NÃO, OBRIGADO"),
    "reward_free": ("FREE", "GRATUIT", "GRATIS", "GRATIS", "GRÁTIS"),
    "bonus_watch_ad": ("Watch ad", "Voir la pub", "Ver anuncio", "Werbung ansehen",
                       "Ver anúncio"),
    "win_title": ("VICTORY!", "VICTOIRE !", "¡VICTORIA!", "SIEG!", "VITÓRIA!"),
    "win_next": ("NEXT", "SUIVANT", "SIGUIENTE", "WEITER", "SEGUINTE"),
    "lose_title": ("DEFEAT", "DÉFAITE", "DERROTA", "NIEDERLAGE", "DERROTA"),
    "lose_continue": ("CONTINUE", "CONTINUER", "CONTINUAR", "FORTSETZEN", "CONTINUAR"),
    "lose_retry": ("RETRY", "REJOUER", "REINTENTAR", "NOCHMAL", "REPETIR"),
    # The home stand, evolution and eggs.
    "col_mine": ("MINE", "LE MIEN", "EL MÍO", "MEINS", "O MEU"),
    "col_low_hp": ("Low HP: potions in the shop", "PV bas : potions en boutique",
                   "PV bajos: pociones en la tienda", "Wenig LP: Tränke im Shop",
                   "PV baixos: poções na loja"),
    "col_evolve": ("EVOLVE", "ÉVOLUER", "EVOLUCIONAR", "ENTWICKELN", "EVOLUIR"),
    "col_boost": ("BOOST", "BOOST", "IMPULSO", "BOOST", "IMPULSO"),
    "egg_equip": ("EQUIP", "ÉQUIPER", "EQUIPAR", "AUSRÜSTEN", "EQUIPAR"),
    "egg_unequip": ("UNEQUIP", "RETIRER", "QUITAR", "ABLEGEN", "RETIRAR"),
    "egg_train": ("TRAIN", "ENTRAÎNER", "ENTRENAR", "TRAINIEREN", "TREINAR"),
    "egg_get": ("GET EGG", "OBTENIR UN ŒUF", "CONSEGUIR HUEVO", "EI HOLEN", "OBTER OVO"),
    "egg_buy": ("BUY", "ACHETER", "COMPRAR", "KAUFEN", "COMPRAR"),
    "egg_eggs": ("EGGS", "ŒUFS", "HUEVOS", "EIER", "OVOS"),
    "egg_hatch_now": ("HATCH!", "ÉCLORE !", "¡ECLOSIONAR!", "AUSBRÜTEN!", "CHOCAR!"),
    "egg_hatch": ("HATCH", "ÉCLORE", "ECLOSIONAR", "AUSBRÜTEN", "CHOCAR"),
    # The shop.
    "shop_title": ("SHOP", "BOUTIQUE", "TIENDA", "SHOP", "LOJA"),
    "shop_close": ("X", "X", "X", "X", "X"),
    "shop_potions": ("POTIONS", "POTIONS", "POCIONES", "TRÄNKE", "POÇÕES"),
    "shop_legends": ("LEGENDS", "LÉGENDES", "LEYENDAS", "LEGENDEN", "LENDAS"),
    "shop_eggs_hint": ("Hatch a new friend!", "Fais éclore un nouvel ami !",
                       "¡Eclosiona un nuevo amigo!", "Brüte einen neuen Freund aus!",
                       "Choca um novo amigo!"),
    "shop_potions_hint": ("Potions heal the monster on the stand.",
                          "Les potions soignent le monstre sur le socle.",
                          "Las pociones curan al monstruo del pedestal.",
                          "Tränke heilen das Monster auf dem Podest.",
                          "As poções curam o monstro no pedestal."),
    "shop_potion_small": ("Small Potion", "Petite potion", "Poción pequeña", "Kleiner Trank",
                          "Poção pequena"),
    "shop_potion_large": ("Big Potion", "Grande potion", "Poción grande", "Großer Trank",
                          "Poção grande"),
    "shop_heal_30": ("+30 HP", "+30 PV", "+30 PV", "+30 LP", "+30 PV"),
    "shop_heal_100": ("+100 HP", "+100 PV", "+100 PV", "+100 LP", "+100 PV"),
    "shop_legends_hint": ("Legendary monsters, ready to fight.",
                          "Monstres légendaires, prêts au combat.",
                          "Monstruos legendarios, listos para luchar.",
                          "Legendäre Monster, kampfbereit.",
                          "Monstros lendários, prontos para lutar."),
    "shop_legendary": ("Legendary", "Légendaire", "Legendario", "Legendär", "Lendário"),
}

# Labels whose text the game writes while it runs (a level, a lock's level): the English form
# is kept in the template as its placeholder, without an element that would overwrite it.
CODE_SET = {"Lvl. 1", "LvL. 3", "LvL. 6"}


def table(entries, lang):
    i = LANGS.index(lang)
    return {key: texts[i] for key, texts in entries.items()}


def english_keys(entries):
    return {texts[0]: key for key, texts in entries.items()}


def localise(tree, entries=GAME):
    """Gives every label whose text is an English text of `entries` its key and an
    I18nElement, in place; returns the tree."""
    by_text = english_keys(entries)

    def walk(o):
        comps = o.get("components", [])
        for c in comps:
            if c.get("type") in ("Text", "TextLabel") and c.get("text") in by_text \
                    and c.get("text") not in CODE_SET:
                c["text"] = by_text[c["text"]]
                if not any(x.get("type") == "I18nElement" for x in comps):
                    comps.append({"type": "I18nElement"})
                break
        for ch in o.get("children", []):
            walk(ch)
    walk(tree)
    return tree


def files():
    out = {}
    for lang in LANGS:
        out["I18n/%s.json" % lang] = table(GAME, lang)
        out["I18nBase/%s.json" % lang] = table(KIT, lang)
    return out
