// The card check on a small bench: the judging, the threshold, the queue and
// its walks, the press animation, and bad data.
#include "cardcheck_fixture.h"

#include "minigames/cardcheck/level_helpers.h"
#include "platform/anim/animator.h"

using namespace eng;
using CardCheckBench = cardcheck_test::Bench;
using cardcheck_test::json;
using cardcheck_test::Queue;
using GS = GameManager::GameState;

namespace {

bool Near(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    return glm::length(a - b) < eps;
}

int CountContaining(const log::Capture& logs, LogLevel level, std::string_view fragment) {
    int n = 0;
    for (const LogLine& l : logs.lines()) n += l.level == level && l.text.find(fragment) != std::string::npos;
    return n;
}

}  // namespace

// The threshold with and without threeNPC, and a wrong last answer: answers
// are given in order, `right[k]` for the k-th character; the level ends lost
// after the answer `lostAfter` (1-based; 0: never lost, then it is won).
TEST_F(CardCheckBench, WrongAnswersLoseAtTheThreshold) {
    struct Case {
        const char* what;
        Queue queue;
        std::vector<bool> right;
        int lostAfter;
    };
    const std::vector<Case> cases = {
        {"threeNPC: the second wrong answer loses", {{true, false, true}, true}, {false, true, false}, 3},
        {"threeNPC: two wrong in a row", {{true, false, true}, true}, {false, false, true}, 2},
        {"threeNPC: one wrong answer still wins", {{true, false, true}, true}, {true, false, true}, 0},
        {"without threeNPC the second wrong answer does not lose", {{true, false, true, false, true}, false},
         {false, false, true, true, true}, 0},
        {"without threeNPC the third does", {{true, false, true, false, true}, false},
         {false, true, false, true, false}, 5},
        {"a wrong last answer at the threshold loses, not wins", {{false, true, false}, false},
         {false, false, false}, 3},
        {"every answer right wins", {{false, true, false, true}, false}, {true, true, true, true}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Build(c.queue);
        StartAndServe();
        int answered = 0;
        for (bool right : c.right) {
            ASSERT_TRUE(player->canControl) << "answer " << answered + 1;
            log::Capture logs;
            AnswerAndWait(right);
            ++answered;
            EXPECT_TRUE(logs.Contains(LogLevel::Info, right ? "true answer" : "false answer"));
            if (State() != GS::Play) break;
        }
        if (c.lostAfter) {
            EXPECT_EQ(answered, c.lostAfter);
            EXPECT_EQ(State(), GS::Dead);
        } else {
            EXPECT_EQ(answered, static_cast<int>(c.right.size()));
            EXPECT_EQ(State(), GS::Win);
            EXPECT_EQ(player->i, static_cast<int>(c.queue.police.size()));
        }
        EXPECT_FALSE(player->canControl) << "control ends with the level";
    }
}

// Presses that must change nothing: while the character still walks, a
// second press for the same character, and a press on neither button.
TEST_F(CardCheckBench, OnlyOneAnswerPerCharacterAndOnlyOnTheButtons) {
    Build(Queue{{true, false, true}});
    player->StartGame();
    Frames(30);
    {
        log::Capture logs;
        Press("True");
        EXPECT_EQ(player->i, 0) << "the character is still walking";
        EXPECT_EQ(player->LoseCount(), 0);
        EXPECT_FALSE(logs.Contains(LogLevel::Info, "answer"));
    }
    ASSERT_TRUE(RunUntil([&] { return player->canControl; }, 4.f));

    // Neither button: the desk between them, and empty space.
    for (Vec2 at : {ScreenOf("Desk"), Nowhere()}) {
        Tap(at);
        EXPECT_TRUE(player->canControl);
        EXPECT_EQ(player->i, 0);
        EXPECT_EQ(player->LoseCount(), 0);
    }

    // Two presses in two frames: the first is judged, the second is not.
    log::Capture logs;
    InputSystem::Get().SetPointer(true, ScreenOf("False"));
    Frames();
    EXPECT_EQ(player->i, 1);
    EXPECT_FALSE(player->canControl);
    InputSystem::Get().SetPointer(false, ScreenOf("False"));
    Frames();
    Press("False");
    EXPECT_EQ(player->i, 1);
    EXPECT_EQ(player->LoseCount(), 1) << "NPC[0] is police: False was wrong, once";
    EXPECT_EQ(logs.Count(LogLevel::Info, "false answer"), 1);
}

// The press animation: in to local X 0.0321 in 0.2 s, out to 0.0365 in 0.2 s;
// the right feedback restarts on a right answer, the wrong one on a wrong answer.
TEST_F(CardCheckBench, APressSinksTheButtonAndRestartsTheFeedback) {
    Build(Queue{{true, false, true}});
    StartAndServe();
    Transform& t = Any("True").transform();
    const float z = t.localPosition().z;
    Press("True");  // right: NPC[0] is police
    auto& right = *Any("right").GetComponent<TweenAnimation>();
    auto& wrong = *Any("wrong").GetComponent<TweenAnimation>();
    EXPECT_TRUE(right.isPlaying());
    EXPECT_FALSE(wrong.isPlaying());
    // Two frames of the press have passed; the rest of the way in.
    Frames(10);
    EXPECT_NEAR(t.localPosition().x, YCPlayer::kButtonIn, 1e-5f);
    EXPECT_EQ(t.localPosition().z, z) << "only local X moves";
    Seconds(0.25f);
    EXPECT_NEAR(t.localPosition().x, YCPlayer::kButtonOut, 1e-5f);

    ASSERT_TRUE(RunUntil([&] { return player->canControl; }, 4.f));
    Press("True");  // wrong: NPC[1] is not police
    EXPECT_TRUE(wrong.isPlaying());
    EXPECT_EQ(player->LoseCount(), 1);
}

// The queue: everyone starts at the start point; the first runs into line at
// once; StartGame sends it to the counter and calls the next into line;
// control comes exactly when the 2.5 s walk completes; the answer sends the
// judged one to the exit (card faces hidden and the card leaving as it
// starts) and the next one to the counter.
TEST_F(CardCheckBench, TheQueueWalksBetweenTheWayPoints) {
    json doc = cardcheck_test::MakeBench(Queue{{true, false, true}});
    // A fourth character outside the queue: nobody ever calls it.
    json extra = doc["objects"][0];
    extra["id"] = "npcOutside";
    extra["name"] = "Person3";
    extra["components"][1]["cardNumber"] = 0;
    doc["objects"].push_back(extra);
    Build(doc);
    const auto& wp = cardcheck_test::WayPoints();
    // Everyone on the start point; the first has already begun its run (the
    // tween's first update is in the first frame, a 60th of the way).
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(Near(Npc(k).transform().position(), wp[0])) << k;
    EXPECT_TRUE(Near(Npc(0).transform().position(), wp[0] + (wp[1] - wp[0]) / 60.f));

    Animator* a0 = Npc(0).animatorNow();
    ASSERT_NE(a0, nullptr);
    EXPECT_TRUE(a0->GetBool("isRunning"));
    Seconds(1.f);  // the run's end, within a frame
    EXPECT_TRUE(Near(Npc(0).transform().position(), wp[1]));
    EXPECT_FALSE(a0->GetBool("isRunning"));
    // In line it faces the counter.
    Seconds(0.3f);
    const Vec3 toCounter = glm::normalize(wp[2] - wp[1]);
    EXPECT_GT(glm::dot(Npc(0).transform().forward(), toCounter), 0.999f);

    // Its turn: 2.5 s of walking from the walk's first update (where it
    // starts walking), and control exactly at the end.
    player->StartGame();
    int frames = 0, walking = -1;
    while (!player->canControl && frames < 400) {
        Frames();
        ++frames;
        if (walking < 0 && a0->GetBool("isWalking")) walking = frames;
        // The next one is called into line from the walk's start callback;
        // its own run starts at the following update.
        if (frames == walking + 1) {
            EXPECT_TRUE(Npc(1).animatorNow()->GetBool("isRunning")) << "the next runs into line";
        }
        if (!player->canControl) {
            EXPECT_FALSE(Any("Card0").activeSelf()) << "frame " << frames;
        }
    }
    ASSERT_EQ(walking, 1) << "the walk starts at the first update after StartGame";
    EXPECT_EQ(frames - walking, 150) << "2.5 s at 60 frames per second";
    EXPECT_TRUE(Near(Npc(0).transform().position(), wp[2]));
    EXPECT_TRUE(Any("Card0").activeSelf());
    EXPECT_FALSE(a0->GetBool("isWalking"));
    Seconds(0.5f);
    EXPECT_TRUE(Near(PosOf("CardObject"), cardcheck_test::kCardAt));
    // Facing the player (on the floor at the origin).
    EXPECT_GT(glm::dot(Npc(0).transform().forward(), glm::normalize(-wp[2])), 0.999f);

    // The answer: as the judged one starts off, the card faces hide and the
    // card leaves, long before the next one reaches the counter.
    Press("True");
    EXPECT_FALSE(Any("Card0").activeSelf());
    EXPECT_TRUE(a0->GetBool("isWalking"));
    Seconds(0.5f);
    EXPECT_TRUE(Near(PosOf("CardObject"), cardcheck_test::kCardAway));
    EXPECT_FALSE(player->canControl);
    Seconds(2.1f);
    EXPECT_TRUE(Near(Npc(0).transform().position(), wp[3]));
    EXPECT_FALSE(a0->GetBool("isWalking"));
    EXPECT_TRUE(player->canControl);
    EXPECT_TRUE(Any("Card1").activeSelf());
    EXPECT_TRUE(Near(Npc(1).transform().position(), wp[2]));
    EXPECT_TRUE(Near(Npc(2).transform().position(), wp[1])) << "the third took the place in line";

    // The last character's walk calls nobody into line.
    Press("False");
    ASSERT_TRUE(RunUntil([&] { return player->canControl; }, 4.f));
    EXPECT_EQ(player->i, 2);
    EXPECT_TRUE(Near(Npc(3).transform().position(), wp[0])) << "outside the queue, never called";
    EXPECT_FALSE(Npc(3).animatorNow()->GetBool("isRunning"));
}

// StartGame acts once; a second call (a start control pressed twice) sends
// nobody twice.
TEST_F(CardCheckBench, StartGameActsOnlyOnce) {
    Build(Queue{{true, false, true}});
    Seconds(1.2f);
    const int before = TweenEngine::Get().activeCount();
    player->StartGame();
    const int one = TweenEngine::Get().activeCount();
    player->StartGame();
    player->StartGame();
    EXPECT_EQ(TweenEngine::Get().activeCount(), one);
    EXPECT_EQ(one, before + 1);
    Frames();
    // The start callbacks of the one walk: one run into line, one turn.
    EXPECT_EQ(TweenEngine::Get().activeCount(), one + 2);
}

// After a loss, a character still on its way arrives and gives control back:
// presses then change nothing.
TEST_F(CardCheckBench, AnswersAfterTheEndChangeNothing) {
    Build(Queue{{true, true, true}, true});
    StartAndServe();
    AnswerAndWait(false);
    AnswerAndWait(false);
    ASSERT_EQ(State(), GS::Dead);
    // The third character walks on and reaches the counter.
    ASSERT_TRUE(RunUntil([&] { return player->canControl; }, 4.f));
    log::Capture logs;
    Press("False");
    Press("True");
    EXPECT_EQ(player->LoseCount(), 2);
    EXPECT_EQ(player->i, 2);
    EXPECT_FALSE(logs.Contains(LogLevel::Info, "answer"));
    EXPECT_EQ(State(), GS::Dead) << "not won after the loss";
    const Vec3 at = Npc(2).transform().position();
    Seconds(3.f);
    EXPECT_TRUE(Near(Npc(2).transform().position(), at)) << "nobody is sent to the exit";
}

// Bad data is an error line naming what is wrong, never a crash; a queue the
// level cannot finish (none, or more than seven) does not start and is never won.
TEST_F(CardCheckBench, BadDataIsReportedNotCrashed) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* error;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"no characters", [](json& d) { cardcheck_test::PlayerData(d)["NPC"] = json::array(); }, "NPC is empty", true},
        {"eight characters",
         [](json& d) {
             auto& npc = cardcheck_test::PlayerData(d)["NPC"];
             while (npc.size() < 8) npc.push_back(npc[0]);
         },
         "holds 8 characters", true},
        {"an entry without YCNPC",
         [](json& d) { (*FindById(d, "npc1"))["components"].erase(1); },
         "NPC[1] 'Person1' has no YCNPC", false},
        {"a card number outside the cards",
         [](json& d) { (*FindById(d, "npc0"))["components"][1]["cardNumber"] = 9; },
         "openMyCard(9)", false},
        {"three way points",
         [](json& d) { cardcheck_test::PlayerData(d)["movementPositions"].erase(3); },
         "movementPositions holds 3", false},
        {"one card place", [](json& d) { cardcheck_test::PlayerData(d)["cardPositions"].erase(1); },
         "cardPositions holds 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        json doc = cardcheck_test::MakeBench(Queue{{true, false, true}});
        c.edit(doc);
        log::Capture logs;
        Build(doc);
        player->StartGame();
        Seconds(3.f);
        // Answer whoever can be answered, for a while.
        for (int k = 0; k < 6 && State() == GS::Play; ++k) {
            if (player->canControl) Press("True");
            Seconds(2.7f);
        }
        EXPECT_TRUE(logs.Contains(LogLevel::Error, c.error)) << "expected an error with: " << c.error;
        EXPECT_EQ(player->refused(), c.refused);
        if (c.refused) {
            EXPECT_EQ(State(), GS::Play) << "never won";
            EXPECT_EQ(player->i, 0);
        }
    }
}

// A hit button with no character to judge: one error line, nothing judged.
TEST_F(CardCheckBench, APressWithNobodyToJudgeIsReported) {
    json doc = cardcheck_test::MakeBench(Queue{{true, false}});
    cardcheck_test::PlayerData(doc)["canControl"] = true;
    (*FindById(doc, "npc0"))["components"].erase(1);
    Build(doc);
    log::Capture logs;
    Press("True");
    Press("True");
    EXPECT_EQ(CountContaining(logs, LogLevel::Error, "no character to judge"), 1);
    EXPECT_EQ(player->i, 0);
    EXPECT_EQ(player->LoseCount(), 0);
}

// The queue shuffle: the order depends on the seed, each character keeps its
// card, and the shuffled order is the one served.
TEST_F(CardCheckBench, TheQueueShuffleFollowsTheSeed) {
    auto order = [&](uint64_t seed) {
        TearDown();
        SetUp();
        Random::Seed(seed);
        json doc = cardcheck_test::MakeBench(Queue{{true, false, true, false, true, false}});
        doc["objects"].push_back({{"name", "Shuffle"},
                                  {"components", {{{"type", "YCQueueShuffle"},
                                                   {"player", cardcheck_test::Ref("player", "YCPlayer")}}}}});
        Build(doc);
        std::string names;
        for (auto& r : player->NPC) names += r->name().back();
        // The first of the shuffled queue is the one running into line.
        EXPECT_TRUE(player->CharacterAt(0)->animatorNow() != nullptr);
        return names;
    };
    const std::string a = order(1), b = order(2), c = order(3);
    EXPECT_TRUE(a != b || b != c) << a << " " << b << " " << c;
    EXPECT_EQ(order(2), b) << "the same seed, the same order";
    for (const std::string& s : {a, b, c}) {
        std::string sorted = s;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "012345");
    }
    // Card numbers stay with their characters.
    for (auto& r : player->NPC) EXPECT_EQ(r->GetComponent<YCNPC>()->CardNumber(), r->name().back() - '0');
}
