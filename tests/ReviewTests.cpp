// The store review prompt: asked at the start of the runs that follow the 10th and the 25th
// play, ended silently by an error; and the desktop build's rating dialog, whose answer stays
// in the data directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/review/LocalReviewService.h"
#include "platform/review/ScriptedReviewService.h"
#include "platform/storage/Storage.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

// Two groups of tests share no state. The first builds a scene with session data and the review
// component, sets the play count before the first frame and reads from a scripted service what was
// requested and launched. The second works the local service over a temporary directory: request,
// update, launch, update, then a press and a release, with the answer read back from storage.
const char* const kScene = R"({"entities": [
  {"name": "SessionData", "components": [{"type": "SessionData"}]},
  {"name": "Review", "components": [{"type": "InAppReviewManager"}]}
]})";

class ReviewTest : public GameFixture {
protected:
    ReviewTest() { services().review = &review; }
    // The game holds a pointer to `review`, which is destroyed before the base class's members, so
    // the game has to go here.
    ~ReviewTest() override { game.reset(); }

    /// One run that starts with `plays` counted.
    void run(int plays) {
        // A copy of the list is walked, because destroying an entity may change the scene's own.
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        loadScene(kScene);
        // The count is set after the load and before the first frame, so the component's first
        // look already finds it.
        must(scene().find<SessionData>()).totalPlaytimes = plays;
        frames(10);
    }

    ScriptedReviewService review;
};

TEST_F(ReviewTest, AskedExactlyAtTheStartOfTheRunsAfterThe10thAnd25thPlay) {
    std::vector<int> askedAt;
    // 9, 11, 24 and 26 are the neighbours that must stay quiet. The second 10 shows that the count
    // alone decides, not an earlier request.
    for (int plays : {0, 9, 10, 11, 24, 25, 26, 10}) {
        const int before = review.flowRequests();
        run(plays);
        if (review.flowRequests() > before) askedAt.push_back(plays);
    }
    EXPECT_EQ(askedAt, (std::vector<int>{10, 25, 10})) << "every run that starts at 10 or 25 asks";
    EXPECT_EQ(review.clientsCreated(), 3);
    EXPECT_EQ(review.launches(), (std::vector<uint64_t>{1, 2, 3})) << "each answer's own ticket is launched";
}

TEST_F(ReviewTest, AnErrorEndsTheRequestSilently) {
    // Three updates fit into the ten frames of a run, so the error has arrived before the checks.
    review.script({.error = 7, .updates = 3});
    LogCapture log;
    run(25);
    EXPECT_EQ(review.flowRequests(), 1);
    EXPECT_TRUE(review.launches().empty());
    // The first letter is left out so that both "Review" and "review" are found.
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("eview"), std::string::npos) << line;
    review.script({});
    run(26);
    EXPECT_EQ(review.flowRequests(), 1) << "no retry";
}

class LocalReview : public ::testing::Test {
protected:
    LocalReview() : storage(dir.string()), service(&storage, {540, 960}) {}

    /// A flow requested and launched; the service moves on once.
    AsyncOp<bool> launch() {
        auto client = service.createClient();
        AsyncOp<ReviewFlowAnswer> answer = client->requestReviewFlow();
        // The ticket for the launch comes out of the answer, so the request must be done first.
        service.update(0);
        EXPECT_TRUE(answer.done());
        EXPECT_EQ(answer.value().error, 0);
        AsyncOp<bool> op = client->launchReviewFlow(answer.value().ticket);
        service.update(0);
        return op;
    }
    // Press and release at the centre fall into two input frames; the update at the end lets the
    // launched operation finish.
    void tap(const ScreenRect& r) {
        const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        input.beginFrame();
        input.pointerDown(c);
        service.handlePointer(input);
        input.beginFrame();
        input.pointerUp(c);
        service.handlePointer(input);
        service.update(0);
    }

    TempDir dir{"review"};
    Storage storage;
    LocalReviewService service;
    Input input;
};

TEST_F(LocalReview, NotNowAsksAgainNextTimeStarsAreKeptAndNeverAskedFor) {
    AsyncOp<bool> first = launch();
    ASSERT_TRUE(service.showing());
    EXPECT_TRUE(service.wantsPointer()) << "the dialog takes the pointer from the game";
    EXPECT_FALSE(first.done());
    tap(service.notNowRect());
    EXPECT_TRUE(first.done());
    EXPECT_FALSE(service.showing());
    EXPECT_EQ(storage.readText(LocalReviewService::kAnswerFile), "not now\n");
    EXPECT_EQ(service.storedStars(), std::nullopt);

    AsyncOp<bool> second = launch();
    ASSERT_TRUE(service.showing());
    // Stars count from 1: the rectangle for 4 stores 4.
    tap(service.starRect(4));
    EXPECT_TRUE(second.done());
    EXPECT_EQ(service.storedStars(), 4);

    AsyncOp<bool> third = launch();
    EXPECT_FALSE(service.showing()) << "rated once: the store does not ask again";
    EXPECT_TRUE(third.done());
}

TEST_F(LocalReview, ADamagedOrForeignAnswerFileIsNoRating) {
    for (const char* text : {"stars 9\n", "stars -1", "stars", "garbage", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(storage.writeAtomic(LocalReviewService::kAnswerFile, text));
        EXPECT_EQ(service.storedStars(), std::nullopt);
    }
    ASSERT_TRUE(storage.writeAtomic(LocalReviewService::kAnswerFile, std::string(100000, 's')));
    EXPECT_EQ(service.storedStars(), std::nullopt) << "an oversized file is not read";
    // A file without a usable rating counts as no answer, so the dialog still opens.
    AsyncOp<bool> op = launch();
    EXPECT_TRUE(service.showing());
}

}  // namespace
}  // namespace lh::test
