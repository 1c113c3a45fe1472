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

eng::Image& Picture(GameObject& go, const Color& colour, std::shared_ptr<eng::Texture2D> tex = nullptr,
                    bool raycast = false) {
    auto& i = go.AddComponent<eng::Image>();
    i.color = colour;
    i.texture = std::move(tex);
    i.raycastTarget = raycast;
    return i;
}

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
        t = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return t ? &t->gameObject() : nullptr;
}

template <class C>
C* Get(GameObject& card, std::string_view path) {
    GameObject* go = Child(card, path);
    return go ? go->GetComponent<C>() : nullptr;
}

}  // namespace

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

void StoreScreen::OnEnable() {
    if (built_) Refresh();
}

void StoreScreen::Build(ShopSystem& shop) {
    built_ = true;
    const eng::Vec2 cell{300, 340};
    auto grid = [&](eng::Ref<GameObject>& ref, const char* field) -> GameObject* {
        GameObject* g = ref.get();
        if (!g)
            eng::log::Error("StoreScreen on '" + gameObject().name() + "': " + field +
                            " is not set in the scene");
        return g;
    };
    if (GameObject* g = grid(charactersGrid, "charactersGrid")) {
        for (size_t i = 0; i < shop.characters.size(); ++i) {
            const Character& c = shop.characters[i];
            characterCards_.emplace_back(
                MakeCard(*g, c.name, "", c.price, shop::CharacterIcon(c.name), true, static_cast<int>(i)));
        }
        if (auto* layout = g->GetComponent<eng::GridLayout>()) layout->Apply();
    }
    if (GameObject* g = grid(itemsGrid, "itemsGrid")) {
        for (size_t i = 0; i < shop.items.size(); ++i) {
            const Item& it = shop.items[i];
            itemCards_.emplace_back(MakeCard(*g, it.name,
                                             it.type == Item::ItemType::Default ? "" : ToString(it.type),
                                             it.price, shop::ItemIcon(it.name), false, static_cast<int>(i)));
        }
        if (auto* layout = g->GetComponent<eng::GridLayout>()) layout->Apply();
    }
    (void)cell;
    ShowCharacters();
}

GameObject& StoreScreen::MakeCard(GameObject& grid, const std::string& name, const std::string& subtitle,
                                  int price, std::shared_ptr<eng::Texture2D> icon, bool characters,
                                  int index) {
    // Card (frame, takes the press) > Face (the shakeable body) > picture, texts, badges.
    GameObject& card = Node(grid, "Card " + name, {0.5f, 1}, {0.5f, 1}, {0, 0}, {300, 340});
    Picture(card, kFrameNone, nullptr, true);
    auto& button = card.AddComponent<eng::Button>();
    button.pressedScale = 0.94f;
    eng::Ref<StoreScreen> self(*this);
    button.AddListener([self, characters, index] {
        if (StoreScreen* s = self.get()) s->TapCard(characters, index);
    });

    GameObject& face = Node(card, "Face", {0, 0}, {1, 1}, {0, 0}, {-16, -16});
    Picture(face, kFaceOwned);
    GameObject& shine = Node(face, "Shine", {0, 0.62f}, {1, 1}, {0, 0}, {0, 0});
    Picture(shine, {1, 1, 1, 0.35f});
    GameObject& pic = Node(face, "Icon", {0.5f, 1}, {0.5f, 1}, {0, -98}, {176, 176});
    Picture(pic, Color::White(), std::move(icon));
    GameObject& title = Node(face, "Name", {0, 0}, {1, 0}, {0, subtitle.empty() ? 104.f : 114.f}, {-12, 50});
    // Long names get a smaller font so they stay inside the card.
    const float nameSize = name.size() > 10 ? std::max(26.f, 40.f * 11.f / name.size()) : 40.f;
    Label(title, name, nameSize, kInk, true);
    if (!subtitle.empty()) {
        GameObject& sub = Node(face, "Kind", {0, 0}, {1, 0}, {0, 78}, {-12, 32});
        Label(sub, subtitle, 28, {0.45f, 0.48f, 0.56f, 1});
    }
    // Price row (locked) or state line (owned, selected), at the bottom.
    GameObject& row = Node(face, "Price", {0.5f, 0}, {0.5f, 0}, {0, 38}, {240, 56});
    GameObject& coin = Node(row, "Coin", {0, 0.5f}, {0, 0.5f}, {50, 0}, {48, 48});
    Picture(coin, Color::White(), eng::Assets::Get<eng::Texture2D>("shop/icon/coin"));
    GameObject& amount = Node(row, "Amount", {0, 0}, {1, 0}, {36, 28}, {-110, 56});
    Label(amount, std::to_string(price), 44, kInk, true).alignment = eng::TextAlign::MiddleLeft;
    GameObject& state = Node(face, "State", {0, 0}, {1, 0}, {0, 38}, {-20, 56});
    Label(state, "", 38, kOwned, true);
    GameObject& lock = Node(face, "Lock", {1, 1}, {1, 1}, {-34, -34}, {64, 64});
    Picture(lock, Color::White(), eng::Assets::Get<eng::Texture2D>("shop/icon/lock"));
    return card;
}

void StoreScreen::Refresh() {
    ShopSystem* shop = ShopSystem::Instance.get();
    if (!shop || !built_) return;
    // The first look at the store settles the selection (a new player owns and wears the first entries).
    const Character* selC = shop->characters.empty() ? nullptr : shop->SelectedCharacter();
    const Item* selI = shop->items.empty() ? nullptr : shop->SelectedItem();
    for (size_t i = 0; i < characterCards_.size() && i < shop->characters.size(); ++i)
        if (GameObject* card = characterCards_[i].get()) {
            const Character& c = shop->characters[i];
            RefreshCard(*card, c.isUnlocked, &c == selC, shop->CanBuyCharacter(c));
        }
    for (size_t i = 0; i < itemCards_.size() && i < shop->items.size(); ++i)
        if (GameObject* card = itemCards_[i].get()) {
            const Item& it = shop->items[i];
            RefreshCard(*card, it.isUnlocked, &it == selI, shop->CanBuyItem(it));
        }
    // The random button: its price, greyed out when nothing is left to draw.
    const bool chars = showCharacters_;
    const bool anyLocked = chars ? !shop->LockedCharacters().empty() : !shop->LockedItems().empty();
    const int price = chars ? randomCharacterPrice : randomItemPrice;
    if (eng::Text* t = randomPrice.get()) t->text = anyLocked ? std::to_string(price) : "-";
    if (eng::Button* b = randomButton.get())
        if (auto* img = b->gameObject().GetComponent<eng::Image>())
            img->color = anyLocked ? Color{0.98f, 0.62f, 0.15f, 1} : Color{0.55f, 0.58f, 0.64f, 1};
    shownBalance_ = shop->Coins();
}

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
    if (hintTime_ > 0) {
        hintTime_ -= eng::Time::deltaTime();
        if (hintTime_ <= 0)
            if (eng::Text* t = hint.get()) eng::tween::FadeAlpha(t->gameObject(), 0, 0.3f);
    }
}

void StoreScreen::ShowCharacters() {
    showCharacters_ = true;
    if (GameObject* g = charactersGrid.get()) g->SetActive(true);
    if (GameObject* g = itemsGrid.get()) g->SetActive(false);
    auto style = [](eng::Ref<eng::Button>& tab, bool on) {
        if (eng::Button* b = tab.get()) {
            if (auto* img = b->gameObject().GetComponent<eng::Image>())
                img->color = on ? Color{1, 1, 1, 1} : Color{0.3f, 0.42f, 0.66f, 1};
            if (auto* text = b->gameObject().GetComponentInChildren<eng::Text>())
                text->color = on ? Color{0.14f, 0.24f, 0.45f, 1} : Color{0.85f, 0.9f, 1, 1};
        }
    };
    style(charactersTab, true);
    style(itemsTab, false);
    Refresh();
}

void StoreScreen::ShowItems() {
    showCharacters_ = false;
    if (GameObject* g = charactersGrid.get()) g->SetActive(false);
    if (GameObject* g = itemsGrid.get()) g->SetActive(true);
    auto style = [](eng::Ref<eng::Button>& tab, bool on) {
        if (eng::Button* b = tab.get()) {
            if (auto* img = b->gameObject().GetComponent<eng::Image>())
                img->color = on ? Color{1, 1, 1, 1} : Color{0.3f, 0.42f, 0.66f, 1};
            if (auto* text = b->gameObject().GetComponentInChildren<eng::Text>())
                text->color = on ? Color{0.14f, 0.24f, 0.45f, 1} : Color{0.85f, 0.9f, 1, 1};
        }
    };
    style(charactersTab, false);
    style(itemsTab, true);
    Refresh();
}

void StoreScreen::TapCard(bool characters, int index) {
    ShopSystem* shop = ShopSystem::Instance.get();
    if (!shop) return;
    auto& list = characters ? characterCards_ : itemCards_;
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    GameObject* card = list[index].get();
    if (!card) return;
    if (characters) {
        if (index >= static_cast<int>(shop->characters.size())) return;
        Character& c = shop->characters[index];
        if (c.isUnlocked) {
            shop->SelectedCharacter(&c);
            SetHint(c.name + " selected", kHintGood);
        } else if (shop->CanBuyCharacter(c)) {
            shop->BuyCharacter(c);
            Celebrate(*card, c.name);
        } else {
            // A character needs a balance above its price (the shop's rule), so say so.
            Refuse(*card, "Not enough coins: need more than " + std::to_string(c.price));
        }
    } else {
        if (index >= static_cast<int>(shop->items.size())) return;
        Item& it = shop->items[index];
        if (it.isUnlocked) {
            shop->SelectedItem(&it);
            SetHint(it.name + " selected", kHintGood);
        } else if (shop->CanBuyItem(it)) {
            shop->BuyItem(it);
            Celebrate(*card, it.name);
        } else {
            Refuse(*card, "Not enough coins: need " + std::to_string(it.price));
        }
    }
    Refresh();
}

void StoreScreen::BuyRandom() {
    ShopSystem* shop = ShopSystem::Instance.get();
    if (!shop) return;
    GameObject* button = randomButton.get() ? &randomButton->gameObject() : nullptr;
    const bool chars = showCharacters_;
    const bool anyLocked = chars ? !shop->LockedCharacters().empty() : !shop->LockedItems().empty();
    const int price = chars ? randomCharacterPrice : randomItemPrice;
    if (!anyLocked) {
        SetHint(chars ? "You own every character" : "You own every item", kHintGood);
        return;
    }
    if (shop->Coins() < price) {
        if (button) Refuse(*button, "Not enough coins: need " + std::to_string(price));
        return;
    }
    if (chars) {
        shop->BuyRandomCharacter(price);
        if (Character* c = shop->SelectedCharacter()) {
            int i = shop->CharacterIndex(*c);
            if (i < static_cast<int>(characterCards_.size()))
                if (GameObject* card = characterCards_[i].get()) Celebrate(*card, c->name);
        }
    } else {
        shop->BuyRandomItem(price);
        if (Item* it = shop->SelectedItem()) {
            int i = shop->ItemIndex(*it);
            if (i < static_cast<int>(itemCards_.size()))
                if (GameObject* card = itemCards_[i].get()) Celebrate(*card, it->name);
        }
    }
    Refresh();
}

void StoreScreen::Refuse(GameObject& what, const std::string& why) {
    // The body shakes sideways about its rest, x = 0 (a card's face and the random
    // button are centred in their parents); the buzz is short.
    GameObject* body = Child(what, "Face");
    if (!body) body = &what;
    eng::Transform& t = body->transform();
    eng::TweenEngine::Get().KillTweensOf(*body);
    const eng::Vec3 rest{0, t.localPosition().y, t.localPosition().z};
    t.SetLocalPosition(rest);
    eng::tween::LocalMoveX(t, 16, 0.05f).SetLoops(6, eng::LoopType::Yoyo).SetEase(eng::Ease::InOutSine);
    TarquelVibration::TarquelVibrations::Vibrate(TarquelVibration::VibrationIntensity::Default);
    SetHint(why, kHintBad);
}

void StoreScreen::Celebrate(GameObject& where, const std::string& what) {
    SetHint(what + " unlocked!", kCheer);
    // The card pops.
    eng::Transform& ct = where.transform();
    ct.SetLocalScale({1, 1, 1});
    eng::tween::ScaleTo(ct, 1.12f, 0.12f).SetLoops(2, eng::LoopType::Yoyo);
    // Confetti: small pieces burst from the card and fall, fading.
    eng::UIRect* layer = effects.get();
    eng::UIRect* from = where.GetComponent<eng::UIRect>();
    if (!layer || !from) return;
    static const Color palette[] = {{1, 0.3f, 0.35f, 1}, {1, 0.8f, 0.2f, 1},  {0.3f, 0.8f, 0.4f, 1},
                                    {0.3f, 0.6f, 1, 1},  {0.85f, 0.4f, 1, 1}, {1, 1, 1, 1}};
    const Vec2 centre = from->screenRect().center();
    for (int i = 0; i < 44; ++i) {
        GameObject& piece = Node(layer->gameObject(), "Confetti", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                 {eng::Random::Range(20.f, 36.f), eng::Random::Range(12.f, 20.f)});
        Picture(piece, palette[i % 6]);
        auto* r = piece.GetComponent<eng::UIRect>();
        r->SetScreenCenter(centre);
        const Vec2 p = r->anchoredPosition();
        const float a = eng::Random::Range(0.2f, 2.94f);  // upwards, fanned out
        const float speed = eng::Random::Range(220.f, 560.f);
        const eng::Vec3 peak{p.x + std::cos(a) * speed, p.y + std::sin(a) * speed, 0};
        eng::Transform& t = piece.transform();
        eng::tween::LocalMoveTo(t, peak, 0.45f).SetEase(eng::Ease::OutCubic);
        eng::tween::LocalMoveY(t, peak.y - eng::Random::Range(260.f, 420.f), 0.8f)
            .SetDelay(0.45f)
            .SetEase(eng::Ease::InQuad);
        eng::tween::FadeAlpha(piece, 0, 0.5f).SetDelay(0.75f);
        piece.scene().Destroy(&piece, 1.3f);
    }
}

void StoreScreen::SetHint(const std::string& text, const Color& colour) {
    eng::Text* t = hint.get();
    if (!t) return;
    eng::TweenEngine::Get().KillTweensOf(t->gameObject());
    t->text = text;
    t->color = colour;
    hintTime_ = 1.6f;
}
