/*
 * Builds a store of cards from the shop's two catalogues and turns presses into selections and
 * purchases. Start builds the cards once; from then on the list position links card, press handler
 * and catalogue entry, so catalogue order must not change afterwards. Each press runs through
 * TapCard or BuyRandom into a template on the entry type, which asks the shop to act, gives
 * feedback and then has Refresh repaint from the shop's state. Cards hold no state of their own,
 * and Update repaints them when the balance moves for another reason. Shelf supplies what differs
 * between characters and items.
 */
#include "shop/store_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/services/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/layout.h"
#include "shop/icons.h"
#include "shop/shop_system.h"
#include "toolkit/vibration.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

// Card colours.
const Color kFrameSelected{1, 0.78f, 0.2f, 1};
// Alpha 0 rather than an inactive object: the frame image must stay in place because it takes the
// card's press.
const Color kFrameNone{0, 0, 0, 0};
const Color kFaceLocked{0.86f, 0.89f, 0.95f, 1};
const Color kFaceOwned{1, 1, 1, 1};
const Color kFaceSelected{1, 0.96f, 0.8f, 1};
const Color kIconLocked{0.55f, 0.58f, 0.66f, 1};
const Color kInk{0.2f, 0.23f, 0.32f, 1};
const Color kPriceShort{0.85f, 0.22f, 0.2f, 1};
const Color kOwned{0.2f, 0.6f, 0.3f, 1};
const Color kSelected{0.8f, 0.5f, 0.05f, 1};
// The feedback line, on the dark panel.
const Color kCheer{1, 0.86f, 0.3f, 1};
const Color kHintGood{0.55f, 0.95f, 0.6f, 1};
const Color kHintBad{1, 0.5f, 0.45f, 1};

// Adds a UI child under the parent. The size is added to the span between the anchors: with equal
// anchors it is the size itself, with anchors from 0 to 1 it is the difference from the parent, so
// -16 makes the child 16 smaller.
GameObject& Node(GameObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                 Vec2 size) {
    GameObject& go = parent.scene().CreateObject(name, &parent.transform());
    auto& r = go.AddComponent<eng::UIRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.sizeDelta = size;
    r.SetAnchoredPosition(pos);
    return go;
}

eng::Text& Label(GameObject& go, const std::string& text, float size, const Color& colour,
                 bool bold = false) {
    auto& t = go.AddComponent<eng::Text>();
    t.text = text;
    t.fontSize = size;
    t.color = colour;
    t.bold = bold;
    return t;
}

// Raycast is off unless asked for, so a picture laid over a card does not catch the press meant
// for the frame.
eng::Image& Picture(GameObject& go, const Color& colour, std::shared_ptr<eng::Texture2D> tex = nullptr,
                    bool raycast = false) {
    auto& i = go.AddComponent<eng::Image>();
    i.color = colour;
    i.texture = std::move(tex);
    i.raycastTarget = raycast;
    return i;
}

// Follows a path of child names, one level for each part: "Face/Price/Amount" looks up Face, then
// Price inside it, then Amount. If siblings share a name, the last one is taken. A missing part
// gives nullptr, so callers have to test the result.
GameObject* Child(GameObject& go, std::string_view path) {
    eng::Transform* t = &go.transform();
    size_t start = 0;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        eng::Transform* next = nullptr;
        for (int i = 0; i < t->childCount(); ++i)
            if (t->GetChild(i).gameObject().name() == part) next = &t->GetChild(i);
        // When no child matched, this becomes null and ends the walk.
        t = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return t ? &t->gameObject() : nullptr;
}

// Gives nullptr both when the path leads nowhere and when the object there has no such component.
template <class C>
C* Get(GameObject& card, std::string_view path) {
    GameObject* go = Child(card, path);
    return go ? go->GetComponent<C>() : nullptr;
}

}  // namespace

// What differs between the two catalogues, as the screen uses them; the
// rest of the screen is one piece for both.
template <>
struct StoreScreen::Shelf<Character> {
    // Ties the entry type to the bool that the code outside the templates uses, in cardsOf,
    // RandomPrice and TapCard.
    static constexpr bool kCharacters = true;
    // Returned by reference: the selection is recognised by an entry's address, so a copied list
    // would never match it.
    static std::vector<Character>& Entries(ShopSystem& shop) { return shop.characters; }
    static std::string Subtitle(const Character&) { return ""; }
    static std::shared_ptr<eng::Texture2D> Icon(const Character& c) { return shop::CharacterIcon(c.name); }
    static Character* Selected(ShopSystem& shop) { return shop.SelectedCharacter(); }
    static void Select(ShopSystem& shop, Character& c) { shop.SelectedCharacter(&c); }
    static bool CanBuy(const ShopSystem& shop, const Character& c) { return shop.CanBuyCharacter(c); }
    static void Buy(ShopSystem& shop, Character& c) { shop.BuyCharacter(c); }
    // A character needs a balance above its price (the shop's rule), so say so.
    static std::string TooDear(const Character& c) {
        // With a price of 50, a balance of 50 is refused and 51 is accepted, hence "more than".
        return "Not enough coins: need more than " + std::to_string(c.price);
    }
    static bool AnyLocked(ShopSystem& shop) { return !shop.LockedCharacters().empty(); }
    static void BuyRandom(ShopSystem& shop, int price) { shop.BuyRandomCharacter(price); }
    static int Index(const ShopSystem& shop, const Character& c) { return shop.CharacterIndex(c); }
    static constexpr const char* kAllOwned = "You own every character";
};

// Has to offer the same members as the character version, since the templates below are
// instantiated with both. Here a balance equal to the price is enough, and TooDear is worded to
// match.
template <>
struct StoreScreen::Shelf<Item> {
    static constexpr bool kCharacters = false;
    static std::vector<Item>& Entries(ShopSystem& shop) { return shop.items; }
    // The default kind gives an empty string, which makes MakeCard leave out the kind line and
    // place the name lower.
    static std::string Subtitle(const Item& it) {
        return it.type == Item::ItemType::Default ? "" : ToString(it.type);
    }
    static std::shared_ptr<eng::Texture2D> Icon(const Item& it) { return shop::ItemIcon(it.name); }
    static Item* Selected(ShopSystem& shop) { return shop.SelectedItem(); }
    static void Select(ShopSystem& shop, Item& it) { shop.SelectedItem(&it); }
    static bool CanBuy(const ShopSystem& shop, const Item& it) { return shop.CanBuyItem(it); }
    static void Buy(ShopSystem& shop, Item& it) { shop.BuyItem(it); }
    static std::string TooDear(const Item& it) { return "Not enough coins: need " + std::to_string(it.price); }
    static bool AnyLocked(ShopSystem& shop) { return !shop.LockedItems().empty(); }
    static void BuyRandom(ShopSystem& shop, int price) { shop.BuyRandomItem(price); }
    static int Index(const ShopSystem& shop, const Item& it) { return shop.ItemIndex(it); }
    static constexpr const char* kAllOwned = "You own every item";
};

// Without a shop, built_ stays false, so Refresh and OnEnable do nothing and the screen shows only
// the hint.
void StoreScreen::Start() {
    if (!built_) {
        ShopSystem* shop = ShopSystem::Instance.get();
        if (!shop) {
            eng::log::Error("StoreScreen on '" + gameObject().name() +
                            "': the scene has no ShopSystem; the store is empty");
            SetHint("The store is closed", kHintBad);
            return;
        }
        Build(*shop);
    }
    Refresh();
}

// Coins or unlocks may have changed while the screen was off. Before Start has built the cards
// there is nothing to repaint.
void StoreScreen::OnEnable() {
    if (built_) Refresh();
}

void StoreScreen::Build(ShopSystem& shop) {
    // Set before the cards are made because ShowCharacters below ends in Refresh, which returns at
    // once while this is false.
    built_ = true;
    BuildCards<Character>(shop, charactersGrid, "charactersGrid");
    BuildCards<Item>(shop, itemsGrid, "itemsGrid");
    ShowCharacters();
}

// Appends one card per entry, so card i always stands for entry i. If the grid is not set, the
// card list stays empty, and the loops and bounds checks elsewhere then skip that catalogue.
template <class Entry>
void StoreScreen::BuildCards(ShopSystem& shop, eng::Ref<GameObject>& gridRef, const char* field) {
    GameObject* grid = gridRef.get();
    if (!grid) {
        eng::log::Error("StoreScreen on '" + gameObject().name() + "': " + field + " is not set in the scene");
        return;
    }
    const std::vector<Entry>& entries = Shelf<Entry>::Entries(shop);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        cardsOf(Shelf<Entry>::kCharacters)
            .emplace_back(MakeCard(*grid, e.name, Shelf<Entry>::Subtitle(e), e.price, Shelf<Entry>::Icon(e),
                                   Shelf<Entry>::kCharacters, static_cast<int>(i)));
    }
    // Every card is created at the same spot; the layout spreads them out once all are there.
    if (auto* layout = grid->GetComponent<eng::GridLayout>()) layout->Apply();
}

// Builds the fixed parts of one card; colours and state are left to RefreshCard. The child names
// used here are the paths that RefreshCard and Refuse look up, and renaming one makes that lookup
// fail silently.
GameObject& StoreScreen::MakeCard(GameObject& grid, const std::string& name, const std::string& subtitle,
                                  int price, std::shared_ptr<eng::Texture2D> icon, bool characters,
                                  int index) {
    // Card (frame, takes the press) > Face (the shakeable body) > picture, texts, badges.
    GameObject& card = Node(grid, "Card " + name, {0.5f, 1}, {0.5f, 1}, {0, 0}, {300, 340});
    Picture(card, kFrameNone, nullptr, true);
    auto& button = card.AddComponent<eng::Button>();
    button.pressedScale = 0.94f;
    // The listener holds a Ref and tests it at press time, so it does not depend on a bare pointer
    // to the screen. It carries the index, not the entry, and TapCard checks that again.
    eng::Ref<StoreScreen> self(*this);
    button.AddListener([self, characters, index] {
        if (StoreScreen* s = self.get()) s->TapCard(characters, index);
    });

    // 16 smaller than the card each way, 284 by 324, which leaves a rim of 8 where the selection
    // frame shows.
    GameObject& face = Node(card, "Face", {0, 0}, {1, 1}, {0, 0}, {-16, -16});
    Picture(face, kFaceOwned);
    GameObject& shine = Node(face, "Shine", {0, 0.62f}, {1, 1}, {0, 0}, {0, 0});
    Picture(shine, {1, 1, 1, 0.35f});
    GameObject& pic = Node(face, "Icon", {0.5f, 1}, {0.5f, 1}, {0, -98}, {176, 176});
    Picture(pic, Color::White(), std::move(icon));
    GameObject& title = Node(face, "Name", {0, 0}, {1, 0}, {0, subtitle.empty() ? 104.f : 114.f}, {-12, 50});
    // Long names get a smaller font so they stay inside the card.
    const float nameSize = name.size() > 10 ? std::max(26.f, 40.f * 11.f / name.size()) : 40.f;
    // The length is counted in bytes: 11 still gives 40, 16 gives 27.5, and from 17 on the floor
    // of 26 applies.
    Label(title, name, nameSize, kInk, true);
    if (!subtitle.empty()) {
        GameObject& sub = Node(face, "Kind", {0, 0}, {1, 0}, {0, 78}, {-12, 32});
        Label(sub, subtitle, 28, {0.45f, 0.48f, 0.56f, 1});
    }
    // Price row (locked) or state line (owned, selected), at the bottom.
    GameObject& row = Node(face, "Price", {0.5f, 0}, {0.5f, 0}, {0, 38}, {240, 56});
    GameObject& coin = Node(row, "Coin", {0, 0.5f}, {0, 0.5f}, {50, 0}, {48, 48});
    Picture(coin, Color::White(), eng::Assets::Get<eng::Texture2D>("shop/icon/coin"));
    // The row is 240 wide, so the amount gets 130 and runs from 91 to 221, clear of the coin,
    // which ends at 74.
    GameObject& amount = Node(row, "Amount", {0, 0}, {1, 0}, {36, 28}, {-110, 56});
    Label(amount, std::to_string(price), 44, kInk, true).alignment = eng::TextAlign::MiddleLeft;
    // Shares its place with the price row. RefreshCard hides the row once the entry is unlocked
    // and keeps this text empty while it is locked, so the two do not overlap.
    GameObject& state = Node(face, "State", {0, 0}, {1, 0}, {0, 38}, {-20, 56});
    Label(state, "", 38, kOwned, true);
    GameObject& lock = Node(face, "Lock", {1, 1}, {1, 1}, {-34, -34}, {64, 64});
    Picture(lock, Color::White(), eng::Assets::Get<eng::Texture2D>("shop/icon/lock"));
    return card;
}

// Repaints everything from the shop. Both selections are read before any card is painted, because
// that read can itself unlock an entry, and the cards and the random button must show the result.
void StoreScreen::Refresh() {
    ShopSystem* shop = ShopSystem::Instance.get();
    if (!shop || !built_) return;
    // The first look at the store settles the selection (a new player owns and wears the first entries).
    const Character* selC = shop->characters.empty() ? nullptr : shop->SelectedCharacter();
    const Item* selI = shop->items.empty() ? nullptr : shop->SelectedItem();
    RefreshCards<Character>(*shop, selC);
    RefreshCards<Item>(*shop, selI);
    // The random button: its price, greyed out when nothing is left to draw.
    const bool anyLocked = showCharacters_ ? Shelf<Character>::AnyLocked(*shop) : Shelf<Item>::AnyLocked(*shop);
    const int price = RandomPrice(showCharacters_);
    if (eng::Text* t = randomPrice.get()) t->text = anyLocked ? std::to_string(price) : "-";
    if (eng::Button* b = randomButton.get())
        if (auto* img = b->gameObject().GetComponent<eng::Image>())
            img->color = anyLocked ? Color{0.98f, 0.62f, 0.15f, 1} : Color{0.55f, 0.58f, 0.64f, 1};
    // Remembered so that Update repaints once per change. The initial -1 matches no real balance,
    // as those are never negative.
    shownBalance_ = shop->Coins();
}

// The selected entry is matched by address, so the pointer must lead into the shop's own list;
// nullptr leaves every card unframed.
template <class Entry>
void StoreScreen::RefreshCards(ShopSystem& shop, const Entry* selected) {
    const std::vector<Entry>& entries = Shelf<Entry>::Entries(shop);
    const auto& cards = cardsOf(Shelf<Entry>::kCharacters);
    for (size_t i = 0; i < cards.size() && i < entries.size(); ++i)
        if (GameObject* card = cards[i].get()) {
            const Entry& e = entries[i];
            RefreshCard(*card, e.isUnlocked, &e == selected, Shelf<Entry>::CanBuy(shop, e));
        }
}

// Sets every state-dependent part each time, so a card can go from any state to any other. Parts
// that are not found are skipped.
void StoreScreen::RefreshCard(GameObject& card, bool unlocked, bool selected, bool affordable) {
    if (auto* frame = card.GetComponent<eng::Image>()) frame->color = selected ? kFrameSelected : kFrameNone;
    if (auto* face = Get<eng::Image>(card, "Face"))
        face->color = selected ? kFaceSelected : unlocked ? kFaceOwned : kFaceLocked;
    if (auto* icon = Get<eng::Image>(card, "Face/Icon"))
        icon->color = unlocked ? Color::White() : kIconLocked;
    if (GameObject* lock = Child(card, "Face/Lock")) lock->SetActive(!unlocked);
    if (GameObject* row = Child(card, "Face/Price")) row->SetActive(!unlocked);
    if (auto* amount = Get<eng::Text>(card, "Face/Price/Amount"))
        amount->color = affordable ? kInk : kPriceShort;
    if (auto* state = Get<eng::Text>(card, "Face/State")) {
        state->text = !unlocked ? "" : selected ? "SELECTED" : "OWNED";
        state->color = selected ? kSelected : kOwned;
    }
}

void StoreScreen::Update() {
    ShopSystem* shop = ShopSystem::Instance.get();
    if (shop && built_ && shop->Coins() != shownBalance_) Refresh();  // another writer changed the balance
    // Counts the hint's time down and starts the fade on the one frame where it reaches zero;
    // after that this test fails until SetHint sets a new time.
    if (hintTime_ > 0) {
        hintTime_ -= eng::Time::deltaTime();
        if (hintTime_ <= 0)
            if (eng::Text* t = hint.get()) eng::tween::FadeAlpha(t->gameObject(), 0, 0.3f);
    }
}

void StoreScreen::ShowCharacters() { Show(true); }

void StoreScreen::ShowItems() { Show(false); }

// Ends in Refresh because the random button's price and greying follow the shown tab. Before the
// cards are built only the grids and tab colours change.
void StoreScreen::Show(bool characters) {
    showCharacters_ = characters;
    if (GameObject* g = charactersGrid.get()) g->SetActive(characters);
    if (GameObject* g = itemsGrid.get()) g->SetActive(!characters);
    auto style = [](eng::Ref<eng::Button>& tab, bool on) {
        if (eng::Button* b = tab.get()) {
            if (auto* img = b->gameObject().GetComponent<eng::Image>())
                img->color = on ? Color{1, 1, 1, 1} : Color{0.3f, 0.42f, 0.66f, 1};
            if (auto* text = b->gameObject().GetComponentInChildren<eng::Text>())
                text->color = on ? Color{0.14f, 0.24f, 0.45f, 1} : Color{0.85f, 0.9f, 1, 1};
        }
    };
    style(charactersTab, characters);
    style(itemsTab, !characters);
    Refresh();
}

// The bounds are checked because callers other than the card buttons may pass an index.
void StoreScreen::TapCard(bool characters, int index) {
    ShopSystem* shop = ShopSystem::Instance.get();
    if (!shop) return;
    auto& list = cardsOf(characters);
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    GameObject* card = list[index].get();
    if (!card) return;
    if (characters ? TapEntry<Character>(*shop, *card, index) : TapEntry<Item>(*shop, *card, index)) Refresh();
}

// Ownership is tested first, so tapping an owned entry never reaches the purchase. A refusal also
// returns true, which merely causes a repaint.
template <class Entry>
bool StoreScreen::TapEntry(ShopSystem& shop, GameObject& card, int index) {
    std::vector<Entry>& entries = Shelf<Entry>::Entries(shop);
    if (index >= static_cast<int>(entries.size())) return false;
    Entry& e = entries[index];
    if (e.isUnlocked) {
        Shelf<Entry>::Select(shop, e);
        SetHint(e.name + " selected", kHintGood);
    } else if (Shelf<Entry>::CanBuy(shop, e)) {
        Shelf<Entry>::Buy(shop, e);
        Celebrate(card, e.name);
    } else {
        Refuse(card, Shelf<Entry>::TooDear(e));
    }
    return true;
}

void StoreScreen::BuyRandom() {
    ShopSystem* shop = ShopSystem::Instance.get();
    if (!shop) return;
    if (showCharacters_ ? BuyRandomEntry<Character>(*shop) : BuyRandomEntry<Item>(*shop)) Refresh();
}

// Works on the shown tab's catalogue. Whether anything is locked is checked before the coins, so a
// player who owns everything is told that instead of being asked for more coins.
template <class Entry>
bool StoreScreen::BuyRandomEntry(ShopSystem& shop) {
    GameObject* button = randomButton.get() ? &randomButton->gameObject() : nullptr;
    const int price = RandomPrice(Shelf<Entry>::kCharacters);
    if (!Shelf<Entry>::AnyLocked(shop)) {
        SetHint(Shelf<Entry>::kAllOwned, kHintGood);
        return false;
    }
    // A balance equal to the price passes for both catalogues: 150 coins pay for a random
    // character at 150, while a character card priced 150 needs 151.
    if (shop.Coins() < price) {
        if (button) Refuse(*button, "Not enough coins: need " + std::to_string(price));
        return false;
    }
    Shelf<Entry>::BuyRandom(shop, price);
    // The purchase does not report what was drawn, but opening an entry also selects it, so the
    // selection now names the new one.
    if (Entry* e = Shelf<Entry>::Selected(shop)) {
        const auto& cards = cardsOf(Shelf<Entry>::kCharacters);
        int i = Shelf<Entry>::Index(shop, *e);
        if (i < static_cast<int>(cards.size()))
            if (GameObject* card = cards[i].get()) Celebrate(*card, e->name);
    }
    return true;
}

void StoreScreen::Refuse(GameObject& what, const std::string& why) {
    // The body shakes sideways about its rest, x = 0 (a card's face and the random
    // button are centred in their parents); the buzz is short.
    GameObject* body = Child(what, "Face");
    // A card has a Face to shake; the random button may have none and then moves as a whole.
    if (!body) body = &what;
    eng::Transform& t = body->transform();
    // A second refusal can arrive in mid-shake. The running tween is stopped and x put back to 0
    // first, otherwise the new shake would take the shifted position as its rest.
    eng::TweenEngine::Get().KillTweensOf(*body);
    const eng::Vec3 rest{0, t.localPosition().y, t.localPosition().z};
    t.SetLocalPosition(rest);
    // Six passes of 0.05 s last 0.3 s. The count must be even: an odd one would end with the body
    // at 16.
    eng::tween::LocalMoveX(t, 16, 0.05f).SetLoops(6, eng::LoopType::Yoyo).SetEase(eng::Ease::InOutSine);
    TarquelVibration::TarquelVibrations::Vibrate(TarquelVibration::VibrationIntensity::Default);
    SetHint(why, kHintBad);
}

void StoreScreen::Celebrate(GameObject& where, const std::string& what) {
    SetHint(what + " unlocked!", kCheer);
    // The card pops.
    eng::Transform& ct = where.transform();
    // The pop returns to the scale it started from, so that has to be 1. It grows to 1.12 and back
    // in 0.24 s.
    ct.SetLocalScale({1, 1, 1});
    eng::tween::ScaleTo(ct, 1.12f, 0.12f).SetLoops(2, eng::LoopType::Yoyo);
    // Confetti: small pieces burst from the card and fall, fading.
    eng::UIRect* layer = effects.get();
    eng::UIRect* from = where.GetComponent<eng::UIRect>();
    // The hint and the pop need no effects layer; only the confetti is dropped without one.
    if (!layer || !from) return;
    static const Color palette[] = {{1, 0.3f, 0.35f, 1}, {1, 0.8f, 0.2f, 1},  {0.3f, 0.8f, 0.4f, 1},
                                    {0.3f, 0.6f, 1, 1},  {0.85f, 0.4f, 1, 1}, {1, 1, 1, 1}};
    // Taken in screen space because the card and the effects layer have different parents.
    const Vec2 centre = from->screenRect().center();
    for (int i = 0; i < 44; ++i) {
        GameObject& piece = Node(layer->gameObject(), "Confetti", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                 {eng::Random::Range(20.f, 36.f), eng::Random::Range(12.f, 20.f)});
        // The 6 is the palette's length and must change with it.
        Picture(piece, palette[i % 6]);
        auto* r = piece.GetComponent<eng::UIRect>();
        r->SetScreenCenter(centre);
        // Read back after centring, to get the start point in the layer's own coordinates.
        const Vec2 p = r->anchoredPosition();
        // About 11 to 168 degrees, where the sine is positive, so each piece starts upwards.
        const float a = eng::Random::Range(0.2f, 2.94f);  // upwards, fanned out
        // Used as a distance, not a rate: straight up with 400 puts the peak 400 above the card's
        // centre, reached in 0.45 s.
        const float speed = eng::Random::Range(220.f, 560.f);
        const eng::Vec3 peak{p.x + std::cos(a) * speed, p.y + std::sin(a) * speed, 0};
        eng::Transform& t = piece.transform();
        eng::tween::LocalMoveTo(t, peak, 0.45f).SetEase(eng::Ease::OutCubic);
        // Waits until the rise is over, so that two tweens do not drive y at the same time.
        eng::tween::LocalMoveY(t, peak.y - eng::Random::Range(260.f, 420.f), 0.8f)
            .SetDelay(0.45f)
            .SetEase(eng::Ease::InQuad);
        eng::tween::FadeAlpha(piece, 0, 0.5f).SetDelay(0.75f);
        // Fall (0.45 + 0.8) and fade (0.75 + 0.5) both end at 1.25 s, just before the piece is
        // destroyed. Lengthening either means raising this too.
        piece.scene().Destroy(&piece, 1.3f);
    }
}

// Replaces the current line at once and restarts its 1.6 s.
void StoreScreen::SetHint(const std::string& text, const Color& colour) {
    eng::Text* t = hint.get();
    if (!t) return;
    // A fade left running from the previous hint would make the new text vanish too. Once it is
    // stopped, the colour set below, which has alpha 1 in every call here, makes the line visible
    // again.
    eng::TweenEngine::Get().KillTweensOf(t->gameObject());
    t->text = text;
    t->color = colour;
    hintTime_ = 1.6f;
}
