/*
 * Drives the rule list's profile sharing and profile-set refresh against a local HTTP server, then
 * checks the request that was sent, the alerts that were shown and the files left on disk. SetUp
 * builds the window with a RegEx rule in row 0 and an AppleScript rule in row 1. Each test stores
 * a server address in the user defaults and creates a ModalAnswerer before clicking a row's
 * button. The share and refresh helpers click the button and wait on the answerer's alert count,
 * so the answerer has to exist before the click. formPart splits a recorded multipart POST so that
 * each form field can be checked on its own.
 */
#include "RulesAreaFixture.h"

#include "engine/RuleRegistry.h"
#include "mainwindow/ToolbarController.h"
#include "platform/UserDefaults.h"
#include "presets/RuleProfile.h"
#include "presets/ProfileSetFixture.h"
#include "rulelist/editors/AppleScriptRuleTableCellView.h"
#include "rulelist/editors/RegExRuleTableCellView.h"
#include "util/KVBundle.h"
#include "util/LocalHttpServer.h"
#include "util/TestCertificate.h"
#include "util/gui/ModalAnswer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpServer>

#include <thread>

namespace quillon::testing {
namespace {

// The fixture's `tree` folder hides the helper of that name.
QStringList folderTree(const QString &folder)
{
    return tree(folder);
}

// The full alert text for a failed share. In the cases that carry a reason, this text is followed
// by a blank line and "Reason: ".
const QString kShareFailed = u"Failed to share profile, please try again later!"_qs;

// Answers every alert that opens while it lives: records each message box
// (and whether the interface was on then) and presses OK; the share prompt
// gets `email` (nothing: Cancel).
class ModalAnswerer
{
public:
    // One recorded message box, paired with the toolbar's enabled state at the moment it was seen,
    // so a test can prove the interface was back on before the alert appeared.
    struct Seen
    {
        SeenAlert alert;
        bool interfaceOn = false;
    };

    // The timer runs on the main thread, so answer only fires while the test spins the event loop,
    // through qWaitFor, qWait or a dialog's own modal loop.
    ModalAnswerer(ToolbarController *toolbar, std::optional<QString> email = std::nullopt)
        : toolbar_(toolbar), email_(std::move(email))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(10);
    }

    // Filled in the order the alerts appeared. The share and refresh helpers compare its size with
    // the count they expect.
    QList<Seen> alerts;
    // The texts of the last prompt answered. prompts counts the prompts, so a test can show that
    // the prompt never opened.
    QString prompt, promptDetails;
    int prompts = 0;

private:
    // Inspects only the current active modal widget, at most one per tick. A message box is
    // recorded and then accepted. A dialog named "KVInputAlert" is treated as the email prompt.
    // Any other modal is left alone.
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            alerts.append({readAlert(box), toolbar_->isToolbarEnabled()});
            // Accepting closes the box, so the next tick sees the next modal instead of recording
            // this one again.
            box->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->objectName() == u"KVInputAlert") {
            ++prompts;
            prompt = dialog->findChild<QLabel *>("message")->text();
            promptDetails = dialog->findChild<QLabel *>("details")->text();
            // An email is typed into the field exactly as given, spaces included, and the dialog
            // is accepted. Without an email the dialog is rejected and the share goes no further.
            if (email_) {
                dialog->findChild<QLineEdit *>("field")->setText(*email_);
                dialog->accept();
            } else {
                dialog->reject();
            }
        }
    }

    ToolbarController *toolbar_;
    std::optional<QString> email_;
    // Owned by the answerer, so polling stops when the answerer goes out of scope at the end of a
    // block or loop iteration.
    QTimer timer_;
};

// A RegEx and an AppleScript rule in the window's rule list, the profile
// server set to a local one.
class ProfileNetworkTest : public RulesAreaTest
{
protected:
    void SetUp() override
    {
        RulesAreaTest::SetUp();
        // Redirects temporary files under dataDir so that scratchFolders can see what each
        // download leaves behind.
        KVFileUtil::setTempDirectoryForTesting(dataDir.path() + "/tmp");
        installRulesArea();
        showWindow();
        regEx = RuleRegistry::shared().create(u"RenamingRuleRegEx"_qs);
        // The rule names become the uploaded file names checked later: Dates.qur for the RegEx
        // rule and Script.qus for the AppleScript rule.
        regEx->setName(u"Dates"_qs);
        script = RuleRegistry::shared().create(u"RenamingRuleAppleScript"_qs);
        script->setName(u"Script"_qs);
        rules->setRules({regEx, script});
        regExView = dynamic_cast<RegExRuleTableCellView *>(rules->viewAtRow(0));
        scriptView = dynamic_cast<AppleScriptRuleTableCellView *>(rules->viewAtRow(1));
        // Stops the test if rows 0 and 1 do not hold the RegEx and AppleScript editor views in
        // that order.
        ASSERT_TRUE(regExView && scriptView);
    }

    void TearDown() override
    {
        // Undoes the temp-directory redirection before the base fixture tears down.
        KVFileUtil::setTempDirectoryForTesting({});
        RulesAreaTest::TearDown();
    }

    void setServer(const QString &address)
    {
        // The address is read from the user defaults, so each change here takes effect on the next
        // click, even within one test.
        UserDefaults::standard().setValue(QString::fromLatin1(defaults::kProfileServerAddress), address);
    }

    ToolbarController *toolbar() const { return window->toolbarController(); }

    // Clicks share and waits until the overlay has gone and any alert shown.
    void share(QAbstractButton *button, ModalAnswerer &answerer, int alerts)
    {
        // Waits up to 30 s until the overlay is gone and the expected alerts have arrived. The
        // extra 50 ms lets a surplus alert show up, which the exact count check then catches.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rules->progressHud() && answerer.alerts.size() >= alerts; }, 30000));
        QTest::qWait(50);
        EXPECT_EQ(answerer.alerts.size(), alerts);
        EXPECT_TRUE(toolbar()->isToolbarEnabled());
    }

    // Clicks refresh and waits for its alerts.
    void refresh(QAbstractButton *button, ModalAnswerer &answerer, int alerts)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        // Unlike share, this waits only for the alert count. It does not check the overlay or the
        // toolbar, and it does not catch a surplus alert that arrives later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.alerts.size() >= alerts; }, 30000));
    }

    // The folder of installed shared profiles for one kind. For example, common("RegEx") is
    // dataDir/Profiles/RegEx/Common.
    QString common(const char *kind) const { return dataDir.path() + "/Profiles/" + kind + "/Common"; }
    // Whatever remains under the redirected temp directory for this product. Every refresh test
    // expects it to be empty afterwards, whether the download succeeded or failed.
    QStringList scratchFolders() const { return folderTree(dataDir.path() + "/tmp/" + KVBundle::productId()); }

    RenamingRulePtr regEx, script;
    RegExRuleTableCellView *regExView = nullptr;
    AppleScriptRuleTableCellView *scriptView = nullptr;
};

// The multipart part named `name` of a raw request: its header block and content.
std::pair<QByteArray, QByteArray> formPart(const QByteArray &raw, const QByteArray &name)
{
    // Takes the boundary from the text after the last '=' in Content-Type. For example,
    // "multipart/form-data; boundary=XYZ" gives "--XYZ".
    const QByteArray boundary = "--" + LocalHttpServer::header(raw, "Content-Type").split('=').last();
    const QByteArray body = LocalHttpServer::body(raw);
    qsizetype at = 0;
    // Each match moves at past one boundary line, so the parts are visited in order. The closing
    // "--XYZ--" never matches "--XYZ\r\n" and ends the loop. If no part's headers contain
    // name="<name>", a pair of empty arrays is returned.
    while ((at = body.indexOf(boundary + "\r\n", at)) >= 0) {
        at += boundary.size() + 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        const QByteArray headers = body.mid(at, headersEnd - at);
        // A part's content runs from after its blank line up to the CRLF that precedes the next
        // boundary.
        const qsizetype contentEnd = body.indexOf("\r\n" + boundary, headersEnd + 4);
        if (headers.contains("name=\"" + name + "\""))
            return {headers, body.mid(headersEnd + 4, contentEnd - headersEnd - 4)};
    }
    return {};
}

} // namespace

// On success the email is sent exactly as typed, surrounding spaces included. The confirmation
// overlay stays up with the toolbar off until it hides itself, and no alert appears.
TEST_F(ProfileNetworkTest, ASharedProfilePostsTheFormAndConfirms)
{
    LocalHttpServer server(200, "ok");
    setServer(server.url());
    ModalAnswerer answerer(toolbar(), u"  me@example.org "_qs);
    // Clicked directly rather than through share(), because share waits for the overlay to
    // disappear and would miss the confirmation.
    QTest::mouseClick(regExView->shareProfileBtn(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rules->progressHud() && rules->progressHud()->labelText() == u"Thank you!"; }, 30000));
    EXPECT_EQ(rules->progressHud()->detailsLabelText(), u"Shared successfully"_qs);
    EXPECT_FALSE(toolbar()->isToolbarEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rules->progressHud(); }, 30000));
    EXPECT_TRUE(toolbar()->isToolbarEnabled());
    EXPECT_EQ(answerer.alerts.size(), 0);

    EXPECT_EQ(answerer.prompt, u"Share RegEx profile"_qs);
    EXPECT_TRUE(answerer.promptDetails.startsWith(u"Do you think your RegEx profile is useful?\nWhy not sharing it"_qs));
    EXPECT_TRUE(answerer.promptDetails.endsWith(u"we will let you know after we'll receive your RegEx profile:"_qs));
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray raw = server.requests()[0];
    // The route names the rule's kind. The form carries the email, version, build and a file named
    // after the rule, whose bytes equal the rule's archive.
    EXPECT_TRUE(raw.startsWith("POST /quillon/share/regex HTTP/1.1\r\n"));
    EXPECT_EQ(formPart(raw, "email").second, "  me@example.org ");
    EXPECT_EQ(formPart(raw, "version").second, KVBundle::productVersion().toUtf8());
    EXPECT_EQ(formPart(raw, "build").second, KVBundle::productBuild().toUtf8());
    const auto [fileHeaders, content] = formPart(raw, "file");
    EXPECT_TRUE(fileHeaders.contains("filename=\"Dates.qur\"")) << fileHeaders.data();
    EXPECT_EQ(content, RuleProfile::archivedDataWithRule(regEx));
    // Keeps the equality above from passing merely because both sides are empty.
    EXPECT_FALSE(content.isEmpty());
}

// The worker leaves the overlay's look to the main thread, where the check
// mark's pixmap is made: while the main thread is held, nothing changes.
TEST_F(ProfileNetworkTest, TheShareConfirmationIsMadeOnTheMainThread)
{
    LocalHttpServer server(200, "ok");
    setServer(server.url());
    // The overlay is set up by hand so the share method can be run on a worker thread without any
    // click.
    auto *hud = new ProgressOverlay(window->centralWidget());
    hud->setLabelText(u"Sharing profile"_qs);
    rules->setProgressHud(hud);
    const QVariantMap arguments = RulesTableViewController::shareArguments(regEx, u"me@example.org"_qs);
    std::thread worker([&] { rules->shareProfileRegExAppleScript(arguments); });
    // Joining before any event processing shows that the worker returns with the request sent and
    // the overlay untouched. The overlay only changes when processEvents runs the posted update.
    worker.join();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(hud->labelText(), u"Sharing profile"_qs);
    EXPECT_EQ(hud->mode(), ProgressOverlay::Mode::Indeterminate);

    QCoreApplication::processEvents();
    EXPECT_EQ(hud->labelText(), u"Thank you!"_qs);
    EXPECT_EQ(hud->detailsLabelText(), u"Shared successfully"_qs);
    EXPECT_EQ(hud->mode(), ProgressOverlay::Mode::CustomView);
    bool checkMark = false;
    // The check mark is recognised as a 37×37 pixmap on any of the overlay's labels.
    for (const QLabel *label : hud->findChildren<QLabel *>())
        checkMark = checkMark || label->pixmap().size() == QSize(37, 37);
    EXPECT_TRUE(checkMark);
    // Detached from the controller before it is deleted, so the controller no longer refers to it.
    rules->setProgressHud(nullptr);
    delete hud;
}

// Over HTTPS the share goes through with a certificate the process trusts,
// and fails with the TLS error as its reason with any other.
TEST_F(ProfileNetworkTest, AShareOverHttpsNeedsACertificateTheProcessTrusts)
{
    const std::optional<TestCertificate> trusted = TestCertificate::make();
    const std::optional<TestCertificate> stranger = TestCertificate::make();
    ASSERT_TRUE(trusted && stranger) << "openssl could not make a certificate";
    // Only the first certificate is trusted by the process, and only while this object lives.
    const ScopedTrustedCertificate trust(trusted->certificate);
    {
        // This server is destroyed at the end of the block, before the second one starts.
        LocalHttpServer server(200, "ok", false, 1, trusted->serverConfiguration());
        ASSERT_TRUE(server.url().startsWith(u"https://"_qs));
        setServer(server.url());
        ModalAnswerer answerer(toolbar(), u"me@example.org"_qs);
        share(scriptView->shareProfileBtn(), answerer, 0);
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_TRUE(server.requests()[0].startsWith("POST /quillon/share/applescript HTTP/1.1\r\n"));
    }
    LocalHttpServer server(200, "ok", false, 1, stranger->serverConfiguration());
    setServer(server.url());
    ModalAnswerer answerer(toolbar(), u"me@example.org"_qs);
    // Exactly one alert is expected: the TLS failure, with its reason appended.
    share(scriptView->shareProfileBtn(), answerer, 1);
    ASSERT_EQ(answerer.alerts.size(), 1);
    EXPECT_TRUE(answerer.alerts[0].alert.text.startsWith(
        u"Failed to share profile, please try again later!\n\nReason: "_qs))
        << answerer.alerts[0].alert.text.toStdString();
}

TEST_F(ProfileNetworkTest, AFailedShareTellsWhyAfterTheInterfaceIsBackOn)
{
    // Binds a free local port and releases it when the probe leaves the block. This gives the
    // "refused" case an address where nothing listens.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    struct Case
    {
        const char *label;
        int status; // 0: nothing listens
        // silent: the server accepts the request but never answers. reason: the alert appends a
        // reason after the fixed text.
        bool silent;
        bool reason;
    };
    const Case cases[] = {
        {"201", 201, false, false},
        {"404", 404, false, false},
        {"500", 500, false, false},
        {"refused", 0, false, true},
        {"time-out", 200, true, true},
    };
    // A half-second timeout keeps the time-out case short.
    rules->setShareTimeout(0.5);
    for (const Case &c : cases) {
        std::optional<LocalHttpServer> server;
        // A status of 0 starts no server, so the address points at the closed port.
        if (c.status)
            server.emplace(c.status, "no", c.silent);
        setServer(server ? server->url() : QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        ModalAnswerer answerer(toolbar(), u"me@example.org"_qs);
        share(scriptView->shareProfileBtn(), answerer, 1);
        ASSERT_EQ(answerer.alerts.size(), 1) << c.label;
        const ModalAnswerer::Seen &seen = answerer.alerts[0];
        EXPECT_EQ(seen.alert.icon, QMessageBox::Warning) << c.label;
        EXPECT_TRUE(seen.interfaceOn) << c.label;
        if (c.reason) {
            EXPECT_TRUE(seen.alert.text.startsWith(kShareFailed + u"\n\nReason: "_qs)) << c.label;
            // "\n\nReason: " is 10 characters, so the text must be longer than the message plus
            // 10. That proves at least one character of reason follows the separator.
            EXPECT_GT(seen.alert.text.size(), kShareFailed.size() + 10) << c.label;
        } else {
            EXPECT_EQ(seen.alert.text, kShareFailed) << c.label;
        }
        if (server) {
            // Even for a non-2xx status or a silent server, exactly one complete request was sent,
            // carrying the Script.qus file.
            ASSERT_EQ(server->requests().size(), 1) << c.label;
            EXPECT_TRUE(server->requests()[0].startsWith("POST /quillon/share/applescript HTTP/1.1\r\n")) << c.label;
            EXPECT_TRUE(formPart(server->requests()[0], "file").first.contains("filename=\"Script.qus\"")) << c.label;
        }
    }
}

TEST_F(ProfileNetworkTest, NoServerABlankAddressOrCancelSendsNothing)
{
    // This server runs throughout, but it is only set as the address in the last two blocks. The
    // final request count of zero shows that none of the four attempts reached it.
    LocalHttpServer server(200, "ok");
    {
        // No server set: told so, and not even asked.
        ModalAnswerer answerer(toolbar(), u"me@example.org"_qs);
        // The share is refused before any prompt. The informative text names the missing key and
        // the rule's kind.
        share(scriptView->shareProfileBtn(), answerer, 1);
        EXPECT_EQ(answerer.prompts, 0);
        EXPECT_EQ(answerer.alerts[0].alert.text, u"No profile server is set"_qs);
        EXPECT_TRUE(answerer.alerts[0].alert.informative.contains(u"\"profileServerAddress\""_qs));
        EXPECT_TRUE(answerer.alerts[0].alert.informative.contains(u"AppleScript"_qs));
    }
    setServer(u"http://profiles.example.org"_qs); // plain http to a remote host is no usable address
    {
        ModalAnswerer answerer(toolbar(), u"me@example.org"_qs);
        // An unusable address gives refresh the same alert, and no download object is ever
        // created.
        refresh(regExView->refreshProfilesBtn(), answerer, 1);
        EXPECT_EQ(answerer.alerts[0].alert.text, u"No profile server is set"_qs);
        EXPECT_EQ(regExView->zipFromUrlToTemp(), nullptr);
    }
    setServer(server.url());
    {
        // An email made only of whitespace is rejected after the prompt with a "Not a valid email"
        // alert.
        ModalAnswerer answerer(toolbar(), u" \t "_qs);
        share(scriptView->shareProfileBtn(), answerer, 1);
        EXPECT_EQ(answerer.prompt, u"Share AppleScript profile"_qs);
        EXPECT_EQ(answerer.alerts[0].alert.text, u"Not a valid email"_qs);
        EXPECT_EQ(answerer.alerts[0].alert.informative,
                  u"Cannot share AppleScript profile, email address can not be empty. please try again later."_qs);
    }
    {
        // With no email the prompt is cancelled: one prompt is shown and no alert follows.
        ModalAnswerer answerer(toolbar());
        share(regExView->shareProfileBtn(), answerer, 0);
        EXPECT_EQ(answerer.prompts, 1);
    }
    // The extra wait gives any late request a chance to arrive before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_TRUE(toolbar()->isToolbarEnabled());
}

TEST_F(ProfileNetworkTest, RefreshInstallsANewerSetOnceAndSkipsItTheSecondTime)
{
    // Installs a version 1 common set holding a file that the update must remove, plus a user
    // profile that must survive.
    writeFile(common("RegEx") + "/Gone.qur", "old");
    writeVersion(common("RegEx"), 1);
    writeFile(dataDir.path() + "/Profiles/RegEx/User/Mine.qur", "mine");
    // The server serves a version 2 set and answers two requests, one for each refresh.
    LocalHttpServer server(200, profileSetBytes(2), false, 2);
    setServer(server.url());
    ModalAnswerer answerer(toolbar());
    refresh(regExView->refreshProfilesBtn(), answerer, 1);
    EXPECT_EQ(answerer.alerts[0].alert.icon, QMessageBox::Information);
    EXPECT_EQ(answerer.alerts[0].alert.text, u"RegEx profiles were updated"_qs);
    EXPECT_EQ(answerer.alerts[0].alert.informative, u"Newest RegEx profiles were installed successfully."_qs);
    // The old file is gone and the common folder holds exactly the new set's contents.
    EXPECT_EQ(folderTree(common("RegEx")), QStringList({"KVInfo.plist", "Renaming", "Renaming/Dates.qur"}));
    EXPECT_EQ(folderTree(dataDir.path() + "/Profiles/RegEx/User"), QStringList({"Mine.qur"}));
    EXPECT_EQ(scratchFolders(), QStringList());
    EXPECT_TRUE(answerer.alerts[0].interfaceOn);

    // The second refresh fetches the same version 2 again and is skipped. The answerer keeps its
    // earlier alert, so this waits for a total of 2.
    refresh(regExView->refreshProfilesBtn(), answerer, 2);
    EXPECT_EQ(answerer.alerts[1].alert.text, u"RegEx profiles update skipped"_qs);
    EXPECT_EQ(answerer.alerts[1].alert.informative, u"You are already using the latest RegEx repository."_qs);
    EXPECT_EQ(scratchFolders(), QStringList());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[0].startsWith(
        "GET /downloads/quillon/profiles/regex/qu_regex_profiles_" + KVBundle::productBuild().toUtf8() + ".zip "));
}

TEST_F(ProfileNetworkTest, AFailedRefreshInstallsNothingAndSaysWhy)
{
    writeFile(common("AppleScript") + "/Kept.qus", "old");
    writeVersion(common("AppleScript"), 1);
    // The folder listing that every failure below must leave unchanged.
    const QStringList before = folderTree(common("AppleScript"));
    struct Answer
    {
        const char *label;
        LocalHttpServer::Answer answer;
        const char *reason; // part of the alert's details
    };
    // Builds an answer that writes the whole response, head and body, in one go.
    const auto fixed = [](int status, const QByteArray &body) {
        return [status, body](QTcpSocket &socket, const std::atomic<bool> &) {
            socket.write(LocalHttpServer::head(status, body.size()) + body);
        };
    };
    const Answer answers[] = {
        {"404", fixed(404, "<html><body>Not Found</body></html>"), "status 404"},
        {"zip slip", fixed(200, zipBytes({{"KVInfo.plist", versionPlist(5)},
                                          {"../../../../Profiles/AppleScript/User/x.qus", "x"}})),
         "Extracting the downloaded archive failed"},
        {"no KVInfo.plist", fixed(200, profileSetBytes(-1)), "there is no KVInfo.plist"},
        {"over 100 MiB", [](QTcpSocket &socket, const std::atomic<bool> &stop) {
             // Announces a length of 104857601 bytes, one byte over 100 MiB, but sends only 4096
             // bytes. It then holds the connection open until it is stopped or closed, so the
             // failure comes without the full body ever being sent.
             socket.write(LocalHttpServer::head(200, 100ll * 1024 * 1024 + 1) + QByteArray(4096, 'x'));
             while (!stop && socket.state() == QAbstractSocket::ConnectedState)
                 socket.waitForReadyRead(20);
         }, "larger than 100 MiB"},
    };
    for (const Answer &a : answers) {
        LocalHttpServer server(a.answer);
        setServer(server.url());
        ModalAnswerer answerer(toolbar());
        refresh(scriptView->refreshProfilesBtn(), answerer, 1);
        EXPECT_EQ(answerer.alerts[0].alert.icon, QMessageBox::Warning) << a.label;
        EXPECT_EQ(answerer.alerts[0].alert.text, u"AppleScript profiles update failed"_qs) << a.label;
        EXPECT_TRUE(answerer.alerts[0].alert.informative.contains(QLatin1String(a.reason)))
            << a.label << ": " << answerer.alerts[0].alert.informative.toStdString();
        EXPECT_TRUE(server.requests()[0].startsWith("GET /downloads/quillon/profiles/applescript/qu_applescript_profiles_"
                                                    + KVBundle::productBuild().toUtf8() + ".zip "));
        EXPECT_EQ(folderTree(common("AppleScript")), before) << a.label;
        // A failed refresh never creates the User folder.
        EXPECT_FALSE(QFile::exists(dataDir.path() + "/Profiles/AppleScript/User"));
        EXPECT_EQ(scratchFolders(), QStringList()) << a.label;
    }
}

// Two clicks are made before any reply arrives. The server answers both with the same version 4
// set.
TEST_F(ProfileNetworkTest, TwoRefreshesInFlightBothReport)
{
    LocalHttpServer server(200, profileSetBytes(4), false, 2);
    setServer(server.url());
    ModalAnswerer answerer(toolbar());
    QTest::mouseClick(regExView->refreshProfilesBtn(), Qt::LeftButton);
    // Each click creates its own download object, so both are counted in flight at once.
    ZipFromUrlToTemp *first = regExView->zipFromUrlToTemp();
    QTest::mouseClick(regExView->refreshProfilesBtn(), Qt::LeftButton);
    ASSERT_NE(regExView->zipFromUrlToTemp(), first);
    EXPECT_EQ(regExView->downloadsInFlight(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.alerts.size() >= 2; }, 30000));
    QStringList titles;
    for (const ModalAnswerer::Seen &seen : answerer.alerts)
        titles << seen.alert.text + (seen.alert.icon == QMessageBox::Warning ? u": "_qs + seen.alert.informative : QString());
    EXPECT_EQ(server.requests().size(), 2);
    // Which of the two downloads installs and which is skipped is not fixed, so the titles are
    // sorted before comparing.
    titles.sort();
    EXPECT_EQ(titles, QStringList({u"RegEx profiles update skipped"_qs, u"RegEx profiles were updated"_qs}));
    EXPECT_EQ(regExView->downloadsInFlight(), 0);
    // The last download object stays attached to the view after both downloads finish.
    EXPECT_NE(regExView->zipFromUrlToTemp(), nullptr);
    EXPECT_EQ(scratchFolders(), QStringList());
}

} // namespace quillon::testing
