// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedUserInteraction.h"
#include "UserInteraction.h"

#include <QtTest>

// The registry of the interaction seam: which instance answers, and what is
// active again after a scope or an instance ends.
class TestUserInteraction : public QObject
{
    Q_OBJECT

private slots:
    void fallbackIsTheQtInstance();
    void scopesNestAndRestore();
    void destroyedInstanceIsNotServed();
};

void TestUserInteraction::fallbackIsTheQtInstance()
{
    QVERIFY(dynamic_cast<QtUserInteraction *>(UserInteraction::instance()));
    UserInteraction *fallback = UserInteraction::instance();
    {
        ScriptedUserInteraction scripted;
        QCOMPARE(UserInteraction::instance(), static_cast<UserInteraction *>(&scripted));
    }
    QCOMPARE(UserInteraction::instance(), fallback);
}

void TestUserInteraction::scopesNestAndRestore()
{
    ScriptedUserInteraction outer;
    outer.questionAnswers.enqueue(QMessageBox::Yes);
    {
        ScriptedUserInteraction inner;
        QCOMPARE(UserInteraction::instance(), static_cast<UserInteraction *>(&inner));
        // The inner instance answers: its queue is empty, so Cancel.
        QCOMPARE(UserInteraction::instance()->question(nullptr, QString(), QStringLiteral("q"), QMessageBox::Yes,
                                                        QMessageBox::Yes),
                 QMessageBox::Cancel);
    }
    // The outer one is active again, not the fallback.
    QCOMPARE(UserInteraction::instance(), static_cast<UserInteraction *>(&outer));
    QCOMPARE(UserInteraction::instance()->question(nullptr, QString(), QStringLiteral("q"), QMessageBox::Yes,
                                                    QMessageBox::Yes),
             QMessageBox::Yes);
    QCOMPARE(outer.messages.size(), 1);
}

void TestUserInteraction::destroyedInstanceIsNotServed()
{
    UserInteraction *fallback = UserInteraction::instance();
    auto *scripted = new ScriptedUserInteraction;
    UserInteraction::setInstance(scripted); // already active; set again by hand
    delete scripted;
    QCOMPARE(UserInteraction::instance(), fallback);
}

QTEST_MAIN(TestUserInteraction)
#include "tst_userinteraction.moc"
