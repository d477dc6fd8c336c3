// Watching a parcel: loop and timed querying through the window, the update
// e-mail sent to a real SMTP server on loopback, and the address check when
// the settings panel closes.
#include "SmtpServer.h"
#include "TestProgram.h"
#include "watch/BookWatch.h"
#include "watch/MailText.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>

namespace {
const QString Number = QStringLiteral("12345678");

QByteArray entries(int count, const QString& newest = QStringLiteral("到达【深圳转运中心】")) {
    return journey(count, newest);
}

// A parcel queried once with mail on and the address set, ready for an update.
void prepareMail(TestProgram& p, const QString& relay, const QString& password) {
    p.endpoints.smtpUrl = relay;
    p.endpoints.smtpUser = QStringLiteral("notice@quorvex.cn");
    p.endpoints.smtpPassword = password;
    p.start();
    p.Check2()->setChecked(true);
    p.Sendmail()->setText(QStringLiteral("me@qq.com"));
}

bool waitForStatus(TestProgram& p, const QString& prefix, int ms = 15000) {
    return QTest::qWaitFor([&] { return p.status().startsWith(prefix); }, ms);
}
} // namespace

class WatchTest : public QObject {
    Q_OBJECT
private slots:
    void loopChecksInOrder() {
        TestProgram p;
        p.addParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("衣服"));
        p.gateway.script(Number, {entries(3, QStringLiteral("已签收,感谢使用"))});
        p.start();
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        QTest::mouseClick(p.Command1(18), Qt::LeftButton);
        p.choose(0);
        QVERIFY(p.waitForQueryEnd());
        QTest::mouseClick(p.Command1(16), Qt::LeftButton); // no interval chosen
        p.Combo4()->setCurrentIndex(0);
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        QTest::mouseClick(p.Command1(18), Qt::LeftButton);
        QCOMPARE(p.dialogs.prompts(),
                 (QStringList{"请先查询单号后在使用本功能!", "请先查询单号后在使用定时功能!",
                              "请先设定时间!", "当前快递已签收,您不需要使用此功能",
                              "当前快递已签收,您不需要使用此功能"}));
        QCOMPARE(p.Command1(16)->text(), QStringLiteral("开始循环"));
        QVERIFY(!p.Timer6()->isActive() && !p.Timer4()->isActive());
    }

    void loopQueriesEveryNthMinute() {
        TestProgram p;
        QVERIFY(p.startOnParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("衣服"),
                                entries(2)));
        p.Combo4()->setCurrentText(QStringLiteral("3"));
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        QCOMPARE(p.Command1(16)->text(), QStringLiteral("停止循环"));
        QVERIFY(p.Timer6()->isActive());
        QCOMPARE(p.Timer6()->interval(), 60000);
        // Locked: selector, interval list, toolbar but the courier list.
        QVERIFY(!p.Text1()->isEnabled() && !p.Combo4()->isEnabled());
        for (int i : {1, 2, 3, 4, 5, 7})
            QVERIFY(!p.Image2(i)->isEnabled());
        QVERIFY(p.Image2(6)->isEnabled());

        const auto queries = [&] { return p.gateway.trackingQueries().size(); };
        const qsizetype before = queries();
        p.polling()->Timer6_Timer();
        p.polling()->Timer6_Timer();
        QCOMPARE(queries(), before);
        p.polling()->Timer6_Timer(); // the third minute
        QCOMPARE(queries(), before + 1);
        QVERIFY(QTest::qWaitFor([&] { return p.status() == QStringLiteral("查询完毕..."); }, 3000));
        // The polled query leaves the window locked.
        QVERIFY(!p.Text1()->isEnabled() && !p.Image2(1)->isEnabled() && p.Image2(6)->isEnabled());
        p.polling()->Timer6_Timer();
        p.polling()->Timer6_Timer();
        QCOMPARE(queries(), before + 1);
        // Stopping and starting again counts from zero.
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        QCOMPARE(p.Command1(16)->text(), QStringLiteral("开始循环"));
        QVERIFY(!p.Timer6()->isActive());
        QVERIFY(p.Text1()->isEnabled() && p.Combo4()->isEnabled() && p.Image2(1)->isEnabled());
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        p.polling()->Timer6_Timer();
        p.polling()->Timer6_Timer();
        QCOMPARE(queries(), before + 1);
        p.polling()->Timer6_Timer();
        QCOMPARE(queries(), before + 2);

        // Interval 1: every tick.
        QVERIFY(QTest::qWaitFor([&] { return p.status() == QStringLiteral("查询完毕..."); }, 3000));
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        p.Combo4()->setCurrentText(QStringLiteral("1"));
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        p.polling()->Timer6_Timer();
        QCOMPARE(queries(), before + 3);
        p.polling()->Timer6_Timer();
        QCOMPARE(queries(), before + 4);
    }

    // A minute jumped over (a resume from sleep, a clock set forward) fires
    // once when noticed within its hour, not a day later.
    void aJumpedOverMinuteStillFiresWithinItsHour() {
        for (const auto& [jumpTo, fires] :
             {std::pair{QTime(10, 40), true}, {QTime(11, 20), false}}) {
            TestProgram p;
            QVERIFY(p.startOnParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("衣服"),
                                    entries(2)));
            p.Combo2()->setCurrentText(QStringLiteral("10"));
            p.Combo3()->setCurrentText(QStringLiteral("5"));
            p.clock.fixed = QDateTime(QDate(2026, 12, 8), QTime(10, 3));
            QTest::mouseClick(p.Command1(18), Qt::LeftButton);
            const qsizetype before = p.gateway.trackingQueries().size();
            p.clock.fixed = QDateTime(QDate(2026, 12, 8), jumpTo);
            p.polling()->Timer4_Timer();
            QCOMPARE(p.gateway.trackingQueries().size(), before + fires);
            QCOMPARE(p.Timer4()->isActive(), !fires);
        }
    }

    void timedQueryFiresOnceInItsMinute() {
        TestProgram p;
        QVERIFY(p.startOnParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("衣服"),
                                entries(2)));
        p.Combo2()->setCurrentText(QStringLiteral("0"));
        p.Combo3()->setCurrentText(QStringLiteral("0"));
        QTest::mouseClick(p.Command1(18), Qt::LeftButton);
        QCOMPARE(p.Command1(18)->text(), QStringLiteral("关闭定时"));
        QVERIFY(p.Timer4()->isActive());
        QVERIFY(!p.Text1()->isEnabled() && !p.Combo2()->isEnabled() && !p.Combo3()->isEnabled());
        QVERIFY(p.Image2(6)->isEnabled() && !p.Image2(5)->isEnabled());
        const qsizetype before = p.gateway.trackingQueries().size();
        // Only the chosen hour and minute together fire it.
        for (const QTime t : {QTime(23, 59, 30), QTime(0, 59), QTime(23, 0)}) {
            p.clock.fixed = QDateTime(QDate(2026, 12, 8), t);
            p.polling()->Timer4_Timer();
        }
        QCOMPARE(p.gateway.trackingQueries().size(), before);
        p.clock.fixed = QDateTime(QDate(2026, 12, 9), QTime(0, 0, 0)); // past midnight
        p.polling()->Timer4_Timer();
        QCOMPARE(p.gateway.trackingQueries().size(), before + 1);
        QVERIFY(!p.Timer4()->isActive()); // once only
        QVERIFY(QTest::qWaitFor([&] { return p.status() == QStringLiteral("查询完毕..."); }, 3000));
        QCOMPARE(p.Command1(18)->text(), QStringLiteral("关闭定时")); // fired, still locked
        QVERIFY(!p.Text1()->isEnabled());

        // Leaving the frame after it fired still asks; No stays, Yes disarms.
        QTest::mouseClick(p.Command1(17), Qt::LeftButton);
        QCOMPARE(p.dialogs.prompts(), QStringList{QStringLiteral("当前正在定时查询,是否终止?")});
        QVERIFY(p.Frame4()->isVisibleTo(p.kdmenu(1)));
        p.dialogs.answers = {Mb::Yes};
        QTest::mouseClick(p.Command1(17), Qt::LeftButton);
        QVERIFY(p.Frame6()->isVisibleTo(p.kdmenu(1)) && !p.Frame4()->isVisibleTo(p.kdmenu(1)));
        QCOMPARE(p.Frame6()->pos(), p.Frame4()->pos());
        QCOMPARE(p.Command1(18)->text(), QStringLiteral("开始定时"));
        QVERIFY(p.Text1()->isEnabled() && p.Combo2()->isEnabled() && p.Image2(5)->isEnabled());
        // Back to the timed frame with the loop off: no question.
        QTest::mouseClick(p.Command1(15), Qt::LeftButton);
        QCOMPARE(p.dialogs.shown.size(), 2);
        QVERIFY(p.Frame4()->isVisibleTo(p.kdmenu(1)));
    }

    void leavingTheLoopFrameAsks() {
        TestProgram p;
        QVERIFY(p.startOnParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("衣服"),
                                entries(2)));
        QTest::mouseClick(p.Command1(17), Qt::LeftButton); // to the loop frame, nothing armed
        QVERIFY(p.dialogs.shown.isEmpty());
        p.Combo4()->setCurrentText(QStringLiteral("5"));
        QTest::mouseClick(p.Command1(16), Qt::LeftButton);
        p.polling()->Timer6_Timer();
        QTest::mouseClick(p.Command1(15), Qt::LeftButton); // No
        QCOMPARE(p.dialogs.prompts(), QStringList{QStringLiteral("当前正在循环查询,是否终止?")});
        QVERIFY(p.Timer6()->isActive());
        QCOMPARE(p.polling()->loopMinutes(), 1);
        p.dialogs.answers = {Mb::Yes};
        QTest::mouseClick(p.Command1(15), Qt::LeftButton);
        QVERIFY(!p.Timer6()->isActive());
        QCOMPARE(p.polling()->loopMinutes(), 0);
        QCOMPARE(p.Command1(16)->text(), QStringLiteral("开始循环"));
        QVERIFY(p.Text1()->isEnabled() && p.Combo4()->isEnabled());
    }

    void addressCheck_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("optionAfter");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << ""
                               << "请输入您的E-mail地址.." << false << true << "";
        QTest::newRow("no @") << "me.qq.com"
                              << "您的E-mail地址输入错误!请您检查!" << false << true << "";
        QTest::newRow("no ending") << "x@y.zz"
                                   << "您的E-mail地址输入错误!请您检查!" << false << false << "";
        QTest::newRow("me in the user part") << "me@y.zz"
                                             << "设置完毕.." << true << true << "me@y.zz";
        QTest::newRow("capitals") << "ME@QQ.COM"
                                  << "设置完毕.." << true << true << "ME@QQ.COM";
        QTest::newRow("ordinary") << "o'brien@qq.com"
                                  << "设置完毕.." << true << true << "o'brien@qq.com";
    }
    void addressCheck() {
        QFETCH(QString, address);
        QFETCH(QString, status);
        QFETCH(bool, closes);
        QFETCH(bool, optionAfter);
        QFETCH(QString, stored);
        TestProgram p;
        p.start();
        p.press(Qt::Key_F9);
        p.Check2()->setChecked(true);
        p.Sendmail()->setText(address);
        QTest::mouseClick(p.x(1), Qt::LeftButton);
        QCOMPARE(p.status(), status);
        QCOMPARE(p.kdmenu(1)->isVisible(), !closes);
        QCOMPARE(p.Check2()->isChecked(), optionAfter);
        QCOMPARE(p.settingsRow()->address, stored);
        QCOMPARE((*p.settingsRow())[Switch::Mail],
                 optionAfter ? QStringLiteral("是") : QStringLiteral("否"));
        if (!closes && optionAfter) QCOMPARE(QApplication::focusWidget(), p.Sendmail());
    }

    // With the option off, closing stores an empty address and keeps the text.
    void optionOffStoresNoAddress() {
        TestProgram p;
        p.start();
        QVERIFY(Store::runScript(p.storePath(),
                                 QStringLiteral("UPDATE setting SET \"通知邮箱\" = 'a@b.com';\n"),
                                 nullptr));
        p.press(Qt::Key_F9);
        p.Check2()->setChecked(false);
        p.Sendmail()->setText(QStringLiteral("a@b.com"));
        QTest::mouseClick(p.x(1), Qt::LeftButton);
        QCOMPARE(p.status(), QStringLiteral("设置完毕.."));
        QCOMPARE(p.settingsRow()->address, QString());
        QCOMPARE(p.Sendmail()->text(), QStringLiteral("a@b.com"));
        // Closing any other panel checks nothing.
        p.press(Qt::Key_F4);
        QTest::mouseClick(p.x(0), Qt::LeftButton);
        QCOMPARE(p.status(), QStringLiteral("设置完毕.."));
    }

    // An update sends the HTML mail through a real SMTP server, with every
    // value escaped and the subject encoded.
    // With mail off, news sounds and sends nothing, whatever the address box holds.
    void mailOffSendsNothing() {
        TestProgram p;
        p.addParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("衣服"));
        p.gateway.script(Number, {entries(3)});
        prepareMail(p, QStringLiteral("smtp://127.0.0.1:1"), QString());
        p.Check2()->setChecked(false);
        p.Check3()->setChecked(true);
        p.choose(0);
        QVERIFY(QTest::qWaitFor([&] { return p.Label12(3)->text() == QStringLiteral("有更新"); },
                                3000));
        QCOMPARE(p.sound.played.size(), 1);
        QCOMPARE(p.status(), QStringLiteral("查询完毕..."));
    }

    void theUpdateMail() {
        SmtpServer smtp;
        TestProgram p;
        p.addParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("<script>O'Brien</script>"));
        p.gateway.script(Number,
                         {entries(3, QStringLiteral("派件中 <b>快递员</b> & \\\"张三\\\""))});
        p.gateway.setNotice({QStringLiteral("双十二<i>提醒</i>|http://x/?a=1&b='2'").toUtf8()});
        prepareMail(p, smtp.url(), QStringLiteral("s3cret"));
        p.clock.fixed = QDateTime(QDate(2026, 1, 4), QTime(9, 30, 5));
        p.Check3()->setChecked(true);
        p.choose(0);
        QVERIFY(QTest::qWaitFor([&] { return p.Label12(3)->text() == QStringLiteral("有更新"); },
                                3000));
        QCOMPARE(p.status(), QStringLiteral(" 正发送最新动态邮件,请稍等.."));
        QCOMPARE(p.sound.played.size(), 1); // the sound does not wait for the mail
        QVERIFY(waitForStatus(p, QStringLiteral("快递有最新进展，已发送至邮箱!")));
        const QList<QJsonObject> mails = smtp.mails();
        QCOMPARE(mails.size(), 1);
        const QJsonObject m = mails[0];
        QCOMPARE(m["mail_from"].toString(), QStringLiteral("notice@quorvex.cn"));
        QCOMPARE(m["rcpt_tos"].toArray().at(0).toString(), QStringLiteral("me@qq.com"));
        QCOMPARE(m["from"].toString(), QStringLiteral("<notice@quorvex.cn>"));
        QCOMPARE(m["to"].toString(), QStringLiteral("<me@qq.com>"));
        QCOMPARE(m["login"].toString(), QStringLiteral("notice@quorvex.cn"));
        QCOMPARE(m["subject"].toString(),
                 QStringLiteral("您的快递【<script>O'Brien</script>】有最新动态 - Quorvex件踪宝"));
        QCOMPARE(m["content_type"].toString(), QStringLiteral("text/html"));
        const QString html = m["html"].toString();
        QVERIFY(
            html.startsWith(QStringLiteral("<table cellspacing='1' border='1' bgcolor='#FFFFFF'")));
        QVERIFY(html.contains(QStringLiteral(
            "【&lt;script&gt;O&#39;Brien&lt;/script&gt;】（12345678）</font>有了最新动态")));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(
            html.contains(QStringLiteral("font-weight:bold;'>派件中：2026-01-03 08:00:00 派件中 "
                                         "&lt;b&gt;快递员&lt;/b&gt; &amp; &quot;张三&quot;</p>")));
        QVERIFY(html.contains(
            QStringLiteral("当前您的快递约已派送：<font "
                           "style='font-weight:bold;color:red;'>3天1小时30分</font>")));
        QVERIFY(html.contains(QStringLiteral("color:blue;'>顺丰快递</font>公司接单起计算")));
        QVERIFY(html.contains(
            QStringLiteral("<a href='http://x/?a=1&amp;b=&#39;2&#39;' target='_blank'")));
        QVERIFY(html.contains(QStringLiteral(">双十二&lt;i&gt;提醒&lt;/i&gt;</a>")));
        QVERIFY(html.contains(
            QStringLiteral("<p style='line-height:25px;margin:0;'>2026-1-4 9:30:05</p>")));
        QVERIFY(html.endsWith(
            QStringLiteral("</td></tr></tbody></table></div></td></tr></tbody></table>")));
    }

    void mailFailures_data() {
        QTest::addColumn<QString>("mode");     // the server's behaviour
        QTest::addColumn<QString>("password"); // ours
        QTest::newRow("connection refused") << "closed"
                                            << "s3cret";
        QTest::newRow("login refused") << "accept"
                                       << "wrong";
        QTest::newRow("recipient refused") << "refuse-rcpt"
                                           << "s3cret";
        QTest::newRow("never answers") << "silent"
                                       << "s3cret";
        QTest::newRow("no relay configured") << "none"
                                             << "s3cret";
    }
    void mailFailures() {
        QFETCH(QString, mode);
        QFETCH(QString, password);
        std::unique_ptr<SmtpServer> smtp;
        QTcpServer silent;
        QString relay;
        if (mode == QLatin1String("closed")) {
            relay = QStringLiteral("smtp://127.0.0.1:1");
        } else if (mode == QLatin1String("silent")) {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            relay = QStringLiteral("smtp://127.0.0.1:%1").arg(silent.serverPort());
        } else if (mode != QLatin1String("none")) {
            smtp = std::make_unique<SmtpServer>(mode);
            relay = smtp->url();
        }
        TestProgram p;
        p.mailer.setTimeouts(1, 3);
        p.addParcel(QStringLiteral("顺丰快递"), Number, QStringLiteral("衣服"));
        p.gateway.script(Number, {entries(3)});
        prepareMail(p, relay, password);
        p.choose(0);
        QVERIFY(QTest::qWaitFor([&] { return p.Label12(3)->text() == QStringLiteral("有更新"); },
                                3000));
        // The window keeps working while the mail is on its way.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(50);
        // Within the mailer's time-outs (1 s to connect, 3 s in all).
        QVERIFY(waitForStatus(p, QStringLiteral("最新信息发送失败!错误原因"), 8000));
        QVERIFY(p.status().size() > QStringLiteral("最新信息发送失败!错误原因").size());
        if (mode == QLatin1String("silent")) QVERIFY(ticks >= 10);
        if (smtp) QVERIFY(smtp->mails().isEmpty());
        QVERIFY(p.Text1()->isEnabled());
    }

    // With a password the relay must encrypt (only one on the loopback may
    // not); a relay that never gives its final reply, or a program that
    // ends, stops the send at once.
    void aPasswordNeverTravelsInClearAndASendEnds() {
        for (const auto& [url, loopback] : {std::pair{"smtp://127.0.0.1:25", true},
                                            {"smtps://localhost", true},
                                            {"smtp://[::1]:25", true},
                                            {"smtp://127.0.0.1.example.com", false},
                                            {"smtp://smtp.example.com:25", false},
                                            {"smtp://10.0.0.1", false}})
            QVERIFY2(isLoopbackRelay(QString::fromLatin1(url)) == loopback, url);
        SmtpServer plain;
        const Mail mail{QStringLiteral("notice@quorvex.cn"), QStringLiteral("me@qq.com"),
                        QStringLiteral("s"), QStringLiteral("<p>x</p>"),
                        QDateTime::currentDateTime()};
        MailServer relay{plain.url(), QStringLiteral("notice@quorvex.cn"), QStringLiteral("s3cret"),
                         false};
        const std::optional<QString> refused = RealMailer::sendNow(relay, mail, 2, 5);
        QVERIFY(refused && refused->contains(QStringLiteral("STARTTLS")));
        QVERIFY(plain.mails().isEmpty());
        relay.plainAllowed = true;
        MailConnections connections;
        QCOMPARE(RealMailer::sendNow(relay, mail, 2, 5, &connections), std::optional<QString>());
        QVERIFY(connections.open.empty()); // closed sockets are forgotten, never cut later

        SmtpServer silent(QStringLiteral("hang-after-data"));
        relay.url = silent.url();
        QElapsedTimer t;
        t.start();
        QCOMPARE(RealMailer::sendNow(relay, mail, 1, 2),
                 std::optional<QString>(QStringLiteral("邮件服务器2秒内没有完成发送")));
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed()))); // as said
        auto mailer = std::make_unique<RealMailer>(1, 60);
        QObject context;
        mailer->send(relay, mail, &context, [](std::optional<QString>) {});
        QTest::qWait(500);
        t.restart();
        mailer.reset(); // the program ends: the send is given up
        QVERIFY(t.elapsed() < 3000);
    }

    // The whole-book watch sends the same update mail, once per new count,
    // and leaves the status line alone.
    void backgroundNewsIsMailedOnce() {
        SmtpServer smtp;
        TestProgram p;
        p.addParcel(QStringLiteral("中通快递"), Number, QStringLiteral("后台的鞋子"),
                    QStringLiteral("1"));
        p.gateway.script(Number, {entries(3)});
        const QDateTime t0(QDate(2026, 1, 4), QTime(9, 30, 5));
        p.clock.fixed = t0;
        prepareMail(p, smtp.url(), QStringLiteral("s3cret"));
        p.Check9()->setChecked(true);
        const QString status = p.status();
        p.watch()->tick();
        QVERIFY(QTest::qWaitFor([&] { return smtp.mails().size() == 1; }, 15000));
        const QJsonObject m = smtp.mails()[0];
        QCOMPARE(m["subject"].toString(),
                 QStringLiteral("您的快递【后台的鞋子】有最新动态 - Quorvex件踪宝"));
        const QString html = m["html"].toString();
        QVERIFY(html.contains(QStringLiteral("【后台的鞋子】（12345678）</font>有了最新动态")));
        QVERIFY(html.contains(QStringLiteral("2026-01-03 08:00:00 到达【深圳转运中心】")));
        QVERIFY(html.contains(QStringLiteral(">3天1小时30分</font>")));
        QVERIFY(html.contains(QStringLiteral("color:blue;'>中通快递</font>")));
        QCOMPARE(p.status(), status);
        // The same entries an interval later: no second mail.
        p.clock.fixed = t0.addSecs(3600);
        p.watch()->tick();
        QVERIFY(QTest::qWaitFor([&] { return !p.watch()->asking(); }, 5000));
        QTest::qWait(500);
        QCOMPARE(smtp.mails().size(), 1);
    }

    // A mail the watch cannot send is told on the status line of an idle
    // window, once per kind of failure.
    void aFailedBackgroundMailIsToldOnce() {
        TestProgram p;
        p.mailer.setTimeouts(1, 3);
        p.addParcel(QStringLiteral("中通快递"), Number, QStringLiteral("鞋子"),
                    QStringLiteral("1"));
        p.addParcel(QStringLiteral("中通快递"), QStringLiteral("87654321"), QStringLiteral("帽子"),
                    QStringLiteral("1"));
        p.gateway.script(Number, {entries(3)});
        p.gateway.script(QStringLiteral("87654321"), {entries(2)});
        p.clock.fixed = QDateTime(QDate(2026, 1, 4), QTime(9, 30));
        prepareMail(p, QStringLiteral("smtp://127.0.0.1:1"), QStringLiteral("s3cret"));
        p.Check9()->setChecked(true);
        p.watch()->tick();
        QVERIFY(waitForStatus(p, QStringLiteral("最新信息发送失败!错误原因"), 8000));
        QVERIFY(p.Text1()->isEnabled());
        p.Label11(2)->setText(QStringLiteral("别的"));
        p.clock.fixed = p.clock.fixed->addSecs(3600); // the second parcel's turn
        p.watch()->tick();
        QTRY_VERIFY(!p.watch()->asking());
        QTest::qWait(1500);
        QCOMPARE(p.status(), QStringLiteral("别的"));
    }

    void mailConfAndEnvironment() {
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("mail.conf"));
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[smtp]\nurl=smtp://127.0.0.1:2525\nuser=me@example.com\npassword=pw\n");
        f.close();
        const auto none = [](const char*) { return QString(); };
        Endpoints e = Endpoints::fromEnvironment(none, conf);
        QCOMPARE(e.smtpUrl, QStringLiteral("smtp://127.0.0.1:2525"));
        QCOMPARE(e.smtpUser, QStringLiteral("me@example.com"));
        QCOMPARE(e.smtpPassword, QStringLiteral("pw"));
        e = Endpoints::fromEnvironment(
            [](const char* name) {
                return QByteArray(name) == "JZB_SMTP_URL" ? QStringLiteral("smtp://h:25")
                                                          : QString();
            },
            conf);
        QCOMPARE(e.smtpUrl, QStringLiteral("smtp://h:25")); // the environment wins
        QCOMPARE(e.smtpUser, QStringLiteral("me@example.com"));
        QVERIFY(Endpoints::fromEnvironment(none).smtpUrl.isEmpty()); // no relay by default
    }
};

QTEST_MAIN(WatchTest)
#include "test_watch.moc"
