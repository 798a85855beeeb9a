// Compiled only by the QtTestMacroBan tests: one GoogleTest test written once as the suites
// must write it and once with each family of Qt's test macros, which must not compile.
#include <gtest/gtest.h>

#include <QTest>

TEST(QtTestMacroBan, Probe) {
    int shown = 1;
#if defined(VELMORA_PROBE_0)
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 10));
#elif defined(VELMORA_PROBE_QVERIFY)
    QVERIFY(shown == 1);
#elif defined(VELMORA_PROBE_QCOMPARE)
    QCOMPARE(shown, 1);
#elif defined(VELMORA_PROBE_QTRY_VERIFY)
    QTRY_VERIFY(shown == 1);
#elif defined(VELMORA_PROBE_QTRY_COMPARE_WITH_TIMEOUT)
    QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 10);
#endif
    (void)shown;
}
