/*
 * Binds the card-check components to the names used in level data: fields that the data fills in
 * and operations that bound calls can invoke. The registered names are the contract with that
 * data, so changing a string here breaks levels that use it, while a C++ member can be renamed
 * freely. The shuffle also gets an execution order, because the player reads the queue in its own
 * Start.
 */
#include "minigames/cardcheck/register.h"

#include "minigames/cardcheck/level_helpers.h"
#include "minigames/cardcheck/yc_npc.h"
#include "minigames/cardcheck/yc_player.h"
#include "platform/core/registry.h"

void RegisterCardCheckComponents(eng::Registry& r) {
    r.Add<YCPlayer>("YCPlayer")
        .Field("falseButton", &YCPlayer::falseButton)
        .Field("trueButton", &YCPlayer::trueButton)
        .Field("cardObject", &YCPlayer::cardObject)
        .Field("monitorCards", &YCPlayer::monitorCards)
        .Field("NPC", &YCPlayer::NPC)
        .Field("movementPositions", &YCPlayer::movementPositions)
        .Field("cardPositions", &YCPlayer::cardPositions)
        .Field("i", &YCPlayer::i)
        .Field("cards", &YCPlayer::cards)
        .Field("loseCount", &YCPlayer::loseCount)
        .Field("fpsCAM", &YCPlayer::fpsCAM)
        .Field("canControl", &YCPlayer::canControl)
        .Field("trueimg", &YCPlayer::trueimg)
        .Field("falseimg", &YCPlayer::falseimg)
        .Field("threeNPC", &YCPlayer::threeNPC)
        .Op("StartGame", &YCPlayer::StartGame)
        .Op("getTheCard", &YCPlayer::getTheCard)
        .Op("openMyCard", &YCPlayer::openMyCard)
        .Op("closeAllCards", &YCPlayer::closeAllCards);
    // animator, yCPlayer and cardNumber are private in YCNPC; they can be named here only because
    // the class declares this exact function a friend, so a changed signature or namespace stops
    // this from compiling.
    r.Add<YCNPC>("YCNPC")
        .Field("animator", &YCNPC::animator)
        .Field("yCPlayer", &YCNPC::yCPlayer)
        .Field("cardNumber", &YCNPC::cardNumber)
        .Field("Police", &YCNPC::Police)
        .Op("MoveToInLine", &YCNPC::MoveToInLine)
        .Op("ItsYourTurn", &YCNPC::ItsYourTurn)
        .Op("AllDone", &YCNPC::AllDone);
    // Has no fields or operations, but level data can name the type only if it is registered.
    r.Add<YCHandler>("YCHandler");
    r.Add<YCStartControl>("YCStartControl").Field("onPlay", &YCStartControl::onPlay);
    r.Add<YCMistakeMeter>("YCMistakeMeter")
        .Field("player", &YCMistakeMeter::player)
        .Field("marks", &YCMistakeMeter::marks)
        .Field("freeColor", &YCMistakeMeter::freeColor)
        .Field("usedColor", &YCMistakeMeter::usedColor);
    // Before YCPlayer's first frame, which calls the first of the queue into line.
    r.Add<YCQueueShuffle>("YCQueueShuffle")
        .Order(-10)
        .Field("player", &YCQueueShuffle::player)
        .Field("shuffle", &YCQueueShuffle::shuffle);
}
