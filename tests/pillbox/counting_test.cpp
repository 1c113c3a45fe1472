// Counting pieces into the compartments, the lids, the target line and the
// box counters' scheduling.
#include "pillbox_fixture.h"

#include "frame/game_manager.h"
#include "platform/core/math.h"
#include "platform/ui/widgets.h"

namespace {

class PillboxCounting : public PillboxTest {
protected:
    void SetUp() override {
        PillboxTest::SetUp();
        BuildRig();
        Frames(1);  // first frame: the target line is written
    }
    void Enter(char side, int piece_no) { counter(side).OnTriggerEnter(piece(piece_no)); }
    float LidX(char side) { return eng::WrapAngle180(Obj(std::string("Kapak") + side).transform().localEulerAngles().x); }
    eng::BoxCollider& Blocker(char side) {
        return *Obj(std::string("KapakAvoider") + side).GetComponent<eng::BoxCollider>();
    }
};

TEST_F(PillboxCounting, TargetLineIsWrittenOnTheFirstFrame) {
    EXPECT_EQ(targetLine(), "Target :0/10");
    EXPECT_EQ(BulletsCounter::TargetLine(3, 10), "Target :3/10");
}

TEST_F(PillboxCounting, APieceIsCountedOnceWhicheverCompartmentAndHoweverOften) {
    Enter('R', 1);
    Enter('R', 1);
    Enter('L', 1);
    Enter('R', 1);
    EXPECT_EQ(events().currentBulletCount, 1);
    EXPECT_EQ(counter('R').insideBulletCount, 1);
    EXPECT_EQ(counter('L').insideBulletCount, 0);
    EXPECT_EQ(targetLine(), "Target :1/10");
    EXPECT_TRUE(Comp<BulletScript>("Piece01").isCounted);
    EXPECT_EQ(counter('L').bulletScript.get(), &Comp<BulletScript>("Piece01"));
    // Counted pieces ride with the table.
    EXPECT_EQ(Obj("Piece01").transform().parent(), &Obj("Pieces").transform());
}

TEST_F(PillboxCounting, PieceFlagsFollowTheRifleFlag) {
    EXPECT_TRUE(Comp<BulletScript>("Piece01").pistolBullet);
    EXPECT_FALSE(Comp<BulletScript>("Piece03").pistolBullet);
}

TEST_F(PillboxCounting, LidOpensWhilePiecesStayAndShutsWhenTheyLeave) {
    for (int i = 0; i < 30; ++i) {
        lidCheck('L').OnTriggerStay(piece(1));
        lidCheck('R').OnTriggerStay(piece(2));
        Frames(1);
    }
    EXPECT_NEAR(LidX('L'), -70, 1.5);
    EXPECT_NEAR(LidX('R'), 70, 1.5);
    lidCheck('L').OnTriggerExit(piece(1));
    Seconds(0.6f);
    EXPECT_NEAR(LidX('L'), 0, 0.01);
    EXPECT_NEAR(LidX('R'), 70, 0.01);  // nothing told the right lid to move
    // The stick is not a piece.
    lidCheck('L').OnTriggerStay(Comp<eng::Collider>("insideBoxCollider_R"));
    Seconds(0.5f);
    EXPECT_NEAR(LidX('L'), 0, 0.01);
}

TEST_F(PillboxCounting, LidShutsAtExactlyTheFifthPieceAndForGood) {
    for (int i = 1; i <= 4; ++i) Enter('L', i);
    EXPECT_FALSE(lidCheck('L').isEnough);
    EXPECT_FALSE(Blocker('L').enabled());
    Enter('L', 5);
    EXPECT_TRUE(lidCheck('L').isEnough);
    EXPECT_FALSE(lidCheck('R').isEnough);
    EXPECT_TRUE(Blocker('L').enabled());
    EXPECT_FALSE(Blocker('R').enabled());
    EXPECT_EQ(counter('L').BulletOpenCheck.get(), &lidCheck('L'));
    // Pieces staying at the mouth no longer open it; a sixth counted one changes nothing.
    for (int i = 0; i < 40; ++i) {
        lidCheck('L').OnTriggerStay(piece(6));
        Frames(1);
    }
    Enter('L', 6);
    Seconds(0.6f);
    EXPECT_NEAR(LidX('L'), 0, 0.01);
    EXPECT_EQ(counter('L').insideBulletCount, 6);
}

TEST_F(PillboxCounting, TenthPieceTurnsTheLineGreenAndTheEleventhRed) {
    const eng::Color start = targetColour();
    for (int i = 1; i <= 4; ++i) Enter('L', i);
    for (int i = 5; i <= 9; ++i) Enter('R', i);
    EXPECT_EQ(targetColour(), start);
    Enter('L', 10);
    EXPECT_EQ(targetLine(), "Target :10/10");
    EXPECT_EQ(targetColour(), eng::Color(0, 1, 0, 1));
    Enter('R', 11);
    EXPECT_EQ(targetLine(), "Target :11/10");
    EXPECT_EQ(targetColour(), eng::Color(1, 0, 0, 1));
}

TEST_F(PillboxCounting, ABulletsObjectWithoutItsScriptIsNotCounted) {
    Obj("Cubuk").SetTag("bullets");
    auto& stray = Obj("Cubuk").AddComponent<eng::SphereCollider>();
    counter('R').OnTriggerEnter(stray);
    EXPECT_EQ(events().currentBulletCount, 0);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "'Cubuk' is tagged \"bullets\" but has no BulletScript"));
    Enter('R', 1);  // the next real piece still counts
    EXPECT_EQ(events().currentBulletCount, 1);
}

TEST_F(PillboxCounting, OverlappingShakesLeaveTheTextAtItsRestScale) {
    auto& text = Obj("CurrentText").transform();
    ASSERT_EQ(text.localScale(), eng::Vec3(2, 2, 2));
    for (int i = 1; i <= 4; ++i) {
        Enter('R', i);
        Frames(13);  // the next piece comes while the last shake runs
        EXPECT_NE(text.localScale(), eng::Vec3(2, 2, 2));
    }
    Seconds(1.2f);
    EXPECT_EQ(text.localScale(), eng::Vec3(2, 2, 2));
}

// --- box counters ---

class PillboxBoxCounting : public PillboxCounting {
protected:
    void Exit(int box, int piece_no) {
        Comp<TrueBulletCounter>("BulletBox" + std::to_string(box)).OnTriggerExit(piece(piece_no));
    }
    // Fills both sides with five, right side last: the table tilts to box 1.
    void FillRightLast() {
        for (int i = 1; i <= 5; ++i) Enter('L', i);
        for (int i = 6; i <= 10; ++i) Enter('R', i);
    }
};

TEST_F(PillboxBoxCounting, EveryExitLowersTheCountAndOnlyTheOneToOneSchedules) {
    FillRightLast();
    Seconds(1.1f);  // tilt done, box 1 came
    ASSERT_EQ(events().eventCounter, 1);
    log->Clear();
    Exit(1, 6);
    Exit(1, 6);  // the same piece twice counts twice
    Exit(1, 7);
    EXPECT_EQ(counter('R').insideBulletCount, 2);
    EXPECT_EQ(log->Count(eng::LogLevel::Info, "A"), 3);
    EXPECT_EQ(Obj("Piece06").transform().parent(), &Obj("BulletBox1").transform());
    Exit(1, 8);  // 1: the other tilt in 1.3 s
    Exit(1, 9);
    Exit(1, 10);  // 0, -1: nothing more
    EXPECT_EQ(counter('R').insideBulletCount, -1);
    Seconds(1.2f);
    EXPECT_FALSE(Comp<DrugBoxControler>("BulletBox2").enabled());
    Seconds(1.2f);  // 1.3 s delay + 1 s tilt
    EXPECT_TRUE(Comp<DrugBoxControler>("BulletBox2").enabled());
    EXPECT_EQ(events().eventCounter, 2);
}

TEST_F(PillboxBoxCounting, ACountThatFallsToOneTwiceSchedulesOneStep) {
    FillRightLast();
    Seconds(1.1f);
    for (int i = 6; i <= 9; ++i) Exit(1, i);  // 1
    // A spare piece drops into the compartment and out again.
    Enter('R', 11);
    Exit(1, 11);  // 1 again: nothing more is scheduled
    Seconds(3.f);
    EXPECT_EQ(events().eventCounter, 2);
    // The second box's compartment: the show comes once, and the level is won.
    for (int i = 1; i <= 4; ++i) Exit(2, i);
    Enter('L', 12);
    Exit(2, 12);
    Seconds(4.f);
    EXPECT_EQ(events().eventCounter, 2);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Win);
}

TEST_F(PillboxBoxCounting, TheShowIsScheduledOnlyWithBothBoxesCalled) {
    FillRightLast();
    Seconds(1.1f);
    // eventCounter 1: the box-1 counter calls box 2, not the show. A show
    // scheduled here would start 0.7 s after the exit and lift box 1 from
    // 1 s later, so look once that lift would be well under way.
    // Box 1 comes to rest at local y -4.444; the show lifts it to 4.795.
    for (int i = 6; i <= 9; ++i) Exit(1, i);
    Seconds(2.4f);
    EXPECT_LT(Obj("BulletBox1").transform().localPosition().y, -4.f) << "box 1 rose: a show ran";
    ASSERT_EQ(events().eventCounter, 2);
    // eventCounter 2: the show starts 0.7 s after the exit that makes 1.
    for (int i = 1; i <= 4; ++i) Exit(2, i);
    Seconds(0.6f);
    const eng::Vec3 before = Obj("BulletBox1").transform().localPosition();
    Seconds(1.3f);  // 0.7 s + 1 s delay + a little of the rise
    EXPECT_GT(Obj("BulletBox1").transform().localPosition().y, before.y + 0.5f);
}

}  // namespace
