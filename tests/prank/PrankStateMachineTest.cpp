/*
 * Runs a prank attempt from the send request through the status poll to its end, against a
 * loopback service with scripted answers, and checks the sheets, alerts, counts and requests along
 * the way. A test registers its answers first, then sends, then calls poll() for each further
 * status answer it wants consumed; after "tcaller" it moves the run loop on by two seconds to
 * reach completion. The send itself already takes the first status answer, so sequences are one
 * longer than the polls that follow. Tests that make several attempts dismiss the alert in between
 * and share one request log.
 */
#include <gtest/gtest.h>

#include "PrankRoadFixture.h"
#include "data/Database.h"
#include "screens/HistoryPrankView.h"
#include "screens/SinglePrankViewController.h"

namespace jc::testing {
namespace {

using PrankStateMachine = PrankRoad;

// sendPrank only puts the indicator up; the request leaves on a later turn of the run loop, which
// is why the count is still 0 until settle() runs. The number goes out as digits alone: "(555)
// 123-4567" becomes "5551234567".
TEST_F(PrankStateMachine, SendWaitsForTheNextTurnWithTheIndicatorUp) {
    service.on("/send-prank2.php", sendAnswer("123", 5));
    service.on("/get-prank-status.php", statusAnswer("dialing"));
    app->sendPrank("pizzaguy", "(555) 123-4567", std::string(), 0);
    EXPECT_TRUE(app->activityView()->superview());
    EXPECT_EQ(service.count("/send-prank2.php"), 0u);
    settle();
    ASSERT_EQ(service.count("/send-prank2.php"), 1u);
    EXPECT_EQ(service.requests("/send-prank2.php")[0].query.at("phone"), "5551234567");
    EXPECT_EQ(sheetTitle(), "Sending prank call...");
}

// The first argument of sendAnswer fills the place of the call id, the second is the count. Short
// values there are refusals: the known codes have their own alert, and unknown ones such as "7"
// and "ab" fall back to the general send error, as does an answer cut off in the middle of its
// XML. Compare "123" further down, which places a call.
TEST_F(PrankStateMachine, AnswerCodesEndTheAttemptWithTheirAlerts) {
    struct Case {
        std::string answer;
        std::string alert;
    };
    const Case cases[] = {
        {sendAnswer("", 5), "Error / There was an error sending prank."},
        {sendAnswer("2", 0), "Error / Invalid Jesto Call Web Service ID."},
        {sendAnswer("3", 0), "Error / Invalid device ID."},
        {sendAnswer("10", 0), "No Tokens Left / You have no free tokens left."},
        {sendAnswer("20", 3), "Blocked / This number is blocked."},
        {sendAnswer("30", 3),
         "Too Early / It is too early to make prank calls. \n(Token users don't have this restriction)"},
        {sendAnswer("31", 3),
         "Too Late / It is too late to make prank calls. \n(Token users don't have this restriction)"},
        {sendAnswer("50", 0), "Invalid verifier / Invalid verifier"},
        {sendAnswer("7", 0), "Error / There was an error sending prank."},
        {sendAnswer("ab", 0), "Error / There was an error sending prank."},
        {"<response><cid>12", "Error / There was an error sending prank."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        service.on("/send-prank2.php", c.answer);
        // None of the answers carries 9, so a count wrongly taken over from a refusal (0, 3 or 5)
        // would show below.
        app->setFreePranksLeft(9);
        send();
        EXPECT_EQ(alertShown(), c.alert);
        EXPECT_EQ(app->freePranksLeft(), 9);  // the count is left alone
        // A refused send must not start the poll, as there is no call to ask about.
        EXPECT_EQ(service.count("/get-prank-status.php"), 0u);
        expectIdle();
        // Without this the next round could read the alert of the round before.
        dismissAlerts();
    }
}

TEST_F(PrankStateMachine, UnreachableServiceIsASendError) {
    // An empty body plays the part of a service that gave no answer at all.
    service.on("/send-prank2.php", [](const RecordedRequest&) { return std::string(); });
    send();
    EXPECT_EQ(alertShown(), "Error / There was an error sending prank.");
    expectIdle();
}

// The service reports 5 and the screen ends at 4: the prank just placed is taken off the reported
// count, 5 - 1 = 4. The sheet keeps its sending text, since "dialing" as the first status does not
// change it.
TEST_F(PrankStateMachine, ThreeCharacterCallIdPlacesTheCallAndLowersTheFreeCount) {
    service.on("/send-prank2.php", sendAnswer("123", 5));
    service.on("/get-prank-status.php", statusAnswer("dialing"));
    send();
    EXPECT_EQ(app->prankID(), "123");
    EXPECT_EQ(app->freePranksLeft(), 4);
    EXPECT_EQ(calling->numberOfFreeTokensLabel()->text(), "4 free tokens");
    EXPECT_EQ(sheetTitle(), "Sending prank call...");
    // The poll starts at once and asks for this call.
    ASSERT_EQ(service.count("/get-prank-status.php"), 1u);
    EXPECT_EQ(service.requests("/get-prank-status.php")[0].query.at("cid"), "123");
    // The status answer that came with the send is already counted, although it changed no sheet.
    EXPECT_EQ(app->ringTime(), 1);
}

// For a signed-in user the same step from 5 to 4 lands in the user details and in the database
// row, so both are read back. The request identifies the user by the token id set here.
TEST_F(PrankStateMachine, SignedInCountIsStoredAndShown) {
    app->setSignedIn(true);
    app->myUserDetails()->setTokenid(std::string("tok-1"));
    service.on("/send-prank2.php", sendAnswer("c-77", 5));
    service.on("/get-prank-status.php", statusAnswer("dialing"));
    send();
    EXPECT_EQ(app->myUserDetails()->num_tokens(), 4);
    EXPECT_EQ(Database::getUserDetails(app->database())->num_tokens(), 4);
    EXPECT_EQ(service.requests("/send-prank2.php")[0].query.at("tokennum"), "tok-1");
}

// The call id is good, so the call is placed, but there is no count element to read. The stored
// count then ends at -1, which the label shows as words instead of a negative number.
TEST_F(PrankStateMachine, AnswerWithoutCountLeavesMinusOne) {
    service.on("/send-prank2.php", "<response><cid>c-1</cid></response>");
    service.on("/get-prank-status.php", statusAnswer("dialing"));
    send();
    EXPECT_EQ(app->freePranksLeft(), -1);
    EXPECT_EQ(calling->numberOfFreeTokensLabel()->text(), "No connection");
}

// Six answers are scripted: send() consumes the first and the five poll() calls the rest, in
// order. Each check therefore belongs to exactly one status, and adding or removing a poll shifts
// all the checks after it.
TEST_F(PrankStateMachine, SheetsFollowTheStatusesToCompletion) {
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.onSequence("/get-prank-status.php",
                       {statusAnswer(""), statusAnswer(""), statusAnswer("ringing"), statusAnswer("connected"),
                        statusAnswer("connected"), statusAnswer("tcaller")});
    send();
    EXPECT_EQ(sheetTitle(), "Call is connecting...");
    EXPECT_EQ(app->prankingActionSheet()->actionSheetStyle(), ActionSheetStyle::Automatic);
    poll();  // a second empty status changes nothing but the counter
    EXPECT_EQ(sheetTitle(), "Call is connecting...");
    EXPECT_EQ(app->ringTime(), 2);
    poll();  // another status only counts
    EXPECT_EQ(sheetTitle(), "Call is connecting...");
    EXPECT_EQ(app->ringTime(), 3);
    poll();
    EXPECT_EQ(sheetTitle(), "Call is connected...");
    EXPECT_EQ(app->prankingActionSheet()->actionSheetStyle(), ActionSheetStyle::BlackTranslucent);
    // On "connected" the counter drops far below zero, so the limit on unanswered polls cannot end
    // a call that someone has picked up and is still listening to.
    EXPECT_EQ(app->ringTime(), -10000);
    poll();
    EXPECT_EQ(sheetTitle(), "Call is connected...");
    poll();
    EXPECT_EQ(sheetTitle(), "Call is complete");
    EXPECT_EQ(app->prankingActionSheet()->actionSheetStyle(), ActionSheetStyle::BlackOpaque);
    // Taken once "tcaller" has arrived, to prove after the two-second wait that no further request
    // was made.
    const size_t asked = service.count("/get-prank-status.php");
    // The steps of 1.9 and 0.1 seconds pin the delay from both sides: still the sheet at 1.9, the
    // alert at 2.0.
    RunLoop::main().advance(1.9);
    settle();
    EXPECT_EQ(sheetTitle(), "Call is complete");
    EXPECT_EQ(alertShown(), "");
    RunLoop::main().advance(0.1);
    settle();
    EXPECT_EQ(alertShown(), "Prank Completed / Your prank call has been made.");
    EXPECT_EQ(service.count("/get-prank-status.php"), asked);  // the poll stopped at "tcaller"
    expectIdle();
}

// Completion needs no earlier "connected": the very first status may already be the last one.
TEST_F(PrankStateMachine, FirstAnswerTcallerGoesStraightToCompletion) {
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.on("/get-prank-status.php", statusAnswer("tcaller"));
    send();
    EXPECT_EQ(sheetTitle(), "Call is complete");
    RunLoop::main().advance(2.0);
    settle();
    EXPECT_EQ(alertShown(), "Prank Completed / Your prank call has been made.");
    expectIdle();
}

// The limit is tested ahead of the status, so a "tcaller" arriving as the 26th answer still ends
// in the did-not-connect alert. Answer 1 comes with send(), the loop brings the total to 25 with
// nothing shown, and one more poll crosses the limit.
TEST_F(PrankStateMachine, TheTwentySixthAnswerWithoutConnectedEndsTheAttempt) {
    for (const std::string last : {"", "tcaller"}) {
        SCOPED_TRACE("26th answer: '" + last + "'");
        std::vector<std::string> answers(25, statusAnswer(""));
        answers.push_back(statusAnswer(last));
        service.on("/send-prank2.php", sendAnswer("c-1", 3));
        service.onSequence("/get-prank-status.php", answers);
        // The service keeps counting over both rounds, so each round measures its own requests as
        // a difference.
        const size_t before = service.count("/get-prank-status.php");
        send();
        for (int i = 1; i < 25; ++i)
            poll();
        EXPECT_EQ(app->ringTime(), 25);
        EXPECT_EQ(alertShown(), "");
        poll();
        EXPECT_EQ(service.count("/get-prank-status.php") - before, 26u);
        EXPECT_EQ(alertShown(), "Call did not connect / Person did not pick up.");
        expectIdle();
        // Long enough for several more polls, had the timer been left running.
        RunLoop::main().advance(10);
        settle();
        EXPECT_EQ(service.count("/get-prank-status.php") - before, 26u);
        dismissAlerts();
    }
}

// The 25th answer is the last that can still save the attempt. After it come 30 more "connected"
// and one "tcaller", 31 polls and 56 answers in all, well past the limit of 26. The record switch
// is never turned on here, so the recording address in the last answer opens no screen.
TEST_F(PrankStateMachine, ConnectedOnTheTwentyFifthAnswerCompletesMuchLater) {
    std::vector<std::string> answers(24, statusAnswer(""));
    answers.push_back(statusAnswer("connected"));
    answers.insert(answers.end(), 30, statusAnswer("connected"));
    answers.push_back(statusAnswer("tcaller", "http://rec/1.mp3"));
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.onSequence("/get-prank-status.php", answers);
    send();
    for (int i = 1; i < 25; ++i)
        poll();
    EXPECT_EQ(sheetTitle(), "Call is connected...");
    for (int i = 0; i < 31; ++i)
        poll();
    EXPECT_EQ(sheetTitle(), "Call is complete");
    RunLoop::main().advance(2.0);
    settle();
    EXPECT_EQ(alertShown(), "Prank Completed / Your prank call has been made.");
}

// One answer without a record is enough to end the attempt, even after a usable one; it is not
// treated as another unanswered poll.
TEST_F(PrankStateMachine, AnswerWithoutRecordEndsTheAttempt) {
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.onSequence("/get-prank-status.php", {statusAnswer(""), kNoRecord});
    send();
    EXPECT_EQ(sheetTitle(), "Call is connecting...");
    poll();
    EXPECT_EQ(alertShown(), "Error / There was an error retrieving prank status.");
    expectIdle();
}

// Two status requests overlap here, and both answer "tcaller". The first ends the poll; the second
// must be ignored or the prank would complete twice. sendPrank is called directly so that the test
// can step in between the send answer and the first tick.
TEST_F(PrankStateMachine, AnswersAfterThePollEndedAreDropped) {
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.onSequence("/get-prank-status.php", {statusAnswer("tcaller"), statusAnswer("tcaller")});
    app->sendPrank("pizzaguy", "(555) 123-4567", std::string(), 0);
    // The send answer has to be back from the queue before drain() can handle it on the main loop.
    app->queue()->waitUntilAllOperationsAreFinished();
    RunLoop::main().drain();           // the send answer: the poll's first tick is due now
    app->checkPrankStatusTimer();      // a second answer already under way
    settle();
    EXPECT_EQ(sheetTitle(), "Call is complete");
    RunLoop::main().advance(2.0);
    settle();
    EXPECT_EQ(alertShown(), "Prank Completed / Your prank call has been made.");
    expectIdle();
    dismissAlerts();
    // Twice the completion delay, so a completion scheduled by the second answer would have shown
    // its alert by now.
    RunLoop::main().advance(4.0);
    settle();
    EXPECT_EQ(alertShown(), "");
}

// With the record switch on and an address in the answer, completion pushes a screen instead of
// showing an alert. The record keeps the phone number as it was typed, and the share address has
// its XML escape resolved: "c=1&amp;x=2" is stored as "c=1&x=2".
TEST_F(PrankStateMachine, RecordedCallOpensTheSinglePrankScreen) {
    calling->record()->setOn(true);
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.on("/get-prank-status.php", statusAnswer("tcaller", "http://rec.example/c-1.mp3", "http://s/p?c=1&amp;x=2"));
    send(1, "1 (555) 123-4567");
    RunLoop::main().advance(2.0);
    settle();
    auto screen = std::dynamic_pointer_cast<SinglePrankViewController>(nav->topViewController());
    ASSERT_TRUE(screen);
    const auto& prank = screen->singlePrank();
    EXPECT_EQ(prank->title(), "Pizza Guy");
    EXPECT_EQ(prank->imagePath(), "image.php?image=thumbs/pizzaguy.gif");
    EXPECT_EQ(prank->phone(), "1 (555) 123-4567");
    EXPECT_EQ(prank->mp3path(), "http://rec.example/c-1.mp3");
    EXPECT_EQ(prank->shareUrl(), "http://s/p?c=1&x=2");
    EXPECT_EQ(screen->title(), "Pizza Guy");
    ASSERT_TRUE(app->lastPrankView());
    EXPECT_EQ(app->lastPrankView()->shareUrl(), "http://s/p?c=1&x=2");
    EXPECT_EQ(alertShown(), "");
    expectIdle();
}

// The answer is written out by hand so that it has no share address element at all. The recording
// still opens its screen, and the address reads as an empty text.
TEST_F(PrankStateMachine, RecordedCallWithoutShareAddressKeepsTheEmptyText) {
    calling->record()->setOn(true);
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.on("/get-prank-status.php",
               "<response><historyprank><title>t</title><mp3path>http://rec.example/c-1.mp3</mp3path>"
               "<status>tcaller</status></historyprank></response>");
    send(1);
    RunLoop::main().advance(2.0);
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<SinglePrankViewController>(nav->topViewController()));
    ASSERT_TRUE(app->lastPrankView());
    EXPECT_EQ(app->lastPrankView()->shareUrl(), "");
    expectIdle();
}

// What counts is the switch at the moment of completion, not the value given to send(). Turning it
// on in the two seconds after "tcaller" makes the controller look for a recording, and "none" then
// counts as a call nobody picked up.
TEST_F(PrankStateMachine, RecordSwitchAtCompletionDecides) {
    // Sent unrecorded, switched on during the call, no recording made.
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.on("/get-prank-status.php", statusAnswer("tcaller", "none"));
    send(0);
    calling->record()->setOn(true);
    RunLoop::main().advance(2.0);
    settle();
    EXPECT_EQ(alertShown(), "Call did not connect / Person did not pick up.");
    EXPECT_EQ(nav->topViewController(), calling);
    expectIdle();
}

// The sequence runs on across both pranks: the first takes "connected" and "tcaller", the second
// begins with the last "connected" and must show that sheet afresh.
TEST_F(PrankStateMachine, TwoPranksInARowEachStartFromNone) {
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.onSequence("/get-prank-status.php",
                       {statusAnswer("connected"), statusAnswer("tcaller"), statusAnswer("connected")});
    send();
    EXPECT_EQ(sheetTitle(), "Call is connected...");
    poll();
    RunLoop::main().advance(2.0);
    settle();
    EXPECT_EQ(alertShown(), "Prank Completed / Your prank call has been made.");
    dismissAlerts();
    send();
    EXPECT_EQ(sheetTitle(), "Call is connected...");
}

// Both sends are made before the run loop turns, so the second meets an attempt whose request has
// not even left. The first number is the one that goes out.
TEST_F(PrankStateMachine, SecondSendWhileOneIsUnderWayIsIgnored) {
    service.on("/send-prank2.php", sendAnswer("c-1", 3));
    service.on("/get-prank-status.php", statusAnswer("dialing"));
    app->sendPrank("pizzaguy", "(555) 123-4567", std::string(), 0);
    app->sendPrank("pizzaguy", "(555) 765-4321", std::string(), 0);
    settle();
    EXPECT_EQ(service.count("/send-prank2.php"), 1u);
    EXPECT_EQ(service.requests("/send-prank2.php")[0].query.at("phone"), "5551234567");
    // Once the attempt has ended, a send goes out again.
    service.on("/get-prank-status.php", kNoRecord);
    // This poll receives the answer without a record, which ends the attempt and frees the way for
    // the next send.
    poll();
    dismissAlerts();
    send();
    EXPECT_EQ(service.count("/send-prank2.php"), 2u);
}

}  // namespace
}  // namespace jc::testing
