// Included ahead of every source of the GoogleTest suites (-include, see CMakeLists.txt).
// Qt's test macros (QVERIFY, QCOMPARE, QTRY_*, ...) report a failure to Qt's own test
// runner and then `return`: inside a GoogleTest test nobody hears the failure, the test
// stops early and is counted as passed. Here they are removed and poisoned, so writing one
// in a test is a compile error; wait with QTest::qWaitFor and assert with GoogleTest.
#pragma once

// Qt's test header defines the macros: it is read here first, so that a later include of
// it is a no-op and the poison meets only tests. (Qt's accessibility test header, which
// defines a checking macro in terms of QVERIFY, is rejected too: it has no place here.)
#ifdef VELMORA_TEST_USES_QTTEST
#include <QTest>
#endif

#undef QVERIFY
#undef QVERIFY2
#undef QVERIFY_EVENT
#undef QVERIFY_EXCEPTION_THROWN
#undef QVERIFY_THROWS_EXCEPTION
#undef QVERIFY_THROWS_NO_EXCEPTION
#undef QCOMPARE
#undef QCOMPARE_EQ
#undef QCOMPARE_NE
#undef QCOMPARE_LT
#undef QCOMPARE_LE
#undef QCOMPARE_GT
#undef QCOMPARE_GE
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GE
#undef QTRY_COMPARE_EQ_WITH_TIMEOUT
#undef QTRY_COMPARE_NE_WITH_TIMEOUT
#undef QTRY_COMPARE_LT_WITH_TIMEOUT
#undef QTRY_COMPARE_LE_WITH_TIMEOUT
#undef QTRY_COMPARE_GT_WITH_TIMEOUT
#undef QTRY_COMPARE_GE_WITH_TIMEOUT
#undef QFAIL
#undef QSKIP
#undef QEXPECT_FAIL
#undef QFETCH
#undef QTEST

#pragma GCC poison QVERIFY QVERIFY2 QVERIFY_EVENT QVERIFY_EXCEPTION_THROWN QVERIFY_THROWS_EXCEPTION
#pragma GCC poison QVERIFY_THROWS_NO_EXCEPTION
#pragma GCC poison QCOMPARE QCOMPARE_EQ QCOMPARE_NE QCOMPARE_LT QCOMPARE_LE QCOMPARE_GT QCOMPARE_GE
#pragma GCC poison QTRY_VERIFY QTRY_VERIFY2 QTRY_VERIFY_WITH_TIMEOUT QTRY_VERIFY2_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE QTRY_COMPARE_WITH_TIMEOUT QTRY_COMPARE_EQ QTRY_COMPARE_NE QTRY_COMPARE_LT
#pragma GCC poison QTRY_COMPARE_LE QTRY_COMPARE_GT QTRY_COMPARE_GE QTRY_COMPARE_EQ_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE_NE_WITH_TIMEOUT QTRY_COMPARE_LT_WITH_TIMEOUT QTRY_COMPARE_LE_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE_GT_WITH_TIMEOUT QTRY_COMPARE_GE_WITH_TIMEOUT
#pragma GCC poison QFAIL QSKIP QEXPECT_FAIL QFETCH QTEST
