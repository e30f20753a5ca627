/*
 * Checks the range matrices, the matrix helpers and the point conversions. Matrices are allocated
 * with various lower bounds, written at the corners of their ranges and released with the same
 * bounds, and address comparisons confirm that rows follow each other without gaps. Failure cases
 * capture stderr, because the messages belong to the expected behaviour as much as the null result
 * does. The helper tests use matrices from dmatrix and therefore depend on the allocator working.
 */
#include <gtest/gtest.h>

#include <climits>

#include "zelcommon/strings_matrix.h"

TEST(RangeMatrix, FreeRangesCoverEveryElement)
{
    double** m = dmatrix(1, 3, -2, 2);
    ASSERT_NE(m, nullptr);
    for (int r = 1; r <= 3; ++r)
        for (int c = -2; c <= 2; ++c) m[r][c] = r * 10 + c;
    // Rows are contiguous, each as long as the column range.
    EXPECT_EQ(&m[2][-2], &m[1][2] + 1);
    // Row 3, column 2 holds 3 * 10 + 2, and row 1, column -2 holds 10 - 2 = 8. Distinct values
    // would reveal rows that overlap.
    EXPECT_EQ(m[3][2], 32);
    EXPECT_EQ(m[1][-2], 8);
    free_dmatrix(m, 1, 3, -2, 2);

    int** im = imatrix(-5, -4, 10, 12);
    ASSERT_NE(im, nullptr);
    im[-5][10] = 1;
    im[-4][12] = 2;
    // Columns 10 to 12 make rows of three, so the first element of row -4 directly follows the
    // last of row -5.
    EXPECT_EQ(&im[-4][10], &im[-5][12] + 1);
    free_imatrix(im, -5, -4, 10, 12);
}

TEST(RangeMatrix, TwoBoundFormsIncludeTheHighIndex)
{
    double** a = dmatrix(2, 3);  // a 2 x 3 affine transformation and then some
    ASSERT_NE(a, nullptr);
    a[0][0] = 1;
    a[2][3] = 5;
    // The high column index 3 belongs to the row, which therefore has four elements.
    EXPECT_EQ(&a[1][0], &a[0][3] + 1);
    free_dmatrix(a, 2, 3);

    // Bounds of 0 and 0 still give one element, not an empty matrix.
    float** f = fmatrix(0, 0);
    ASSERT_NE(f, nullptr);
    f[0][0] = 1.5f;
    free_fmatrix(f, 0, 0);

    unsigned char** c = cmatrix(4, 4);
    ASSERT_NE(c, nullptr);
    c[4][4] = 255;
    free_matrix(c, 4, 4);
    c = cmatrix(0, 1, 0, 1);
    free_cmatrix(c, 0, 1, 0, 1);

    char** s = scmatrix(1, 1, 1, 8);
    ASSERT_NE(s, nullptr);
    s[1][8] = 'x';
    free_scmatrix(s, 1, 1, 1, 8);

    Cp_dbl2** p = dbl2_matrix(-1, 1, -1, 1);
    ASSERT_NE(p, nullptr);
    // Elements of this type come initialised, unlike those of the number matrices: coordinates
    // unset and id 0, at both far corners.
    EXPECT_EQ(p[1][1].x, ZEL_UNSET);
    EXPECT_EQ(p[-1][-1].id, 0);
    p[0][0].Set(3, 1.0, 2.0);
    free_dbl2_matrix(p, -1, 1, -1, 1);

    void** g = alloc_matrix(8, 3, 5);
    ASSERT_NE(g, nullptr);
    auto** d = reinterpret_cast<double**>(g);
    // Columns 0 to 5 make six elements of 8 bytes, so rows lie 48 bytes apart.
    EXPECT_EQ(reinterpret_cast<char*>(d[1]) - reinterpret_cast<char*>(d[0]), 6 * 8);
    d[3][5] = 7.0;
    free_matrix(g, 3, 5);
}

TEST(RangeMatrix, EmptyInvertedAndOversizedRangesFailCleanly)
{
    struct Case {
        int nrl, nrh, ncl, nch;
    } cases[] = {
        {1, 0, 0, 0},                          // inverted rows
        {0, 0, 5, 4},                          // inverted columns
        {INT_MAX, INT_MIN, 0, 0},              // no wrap-around into a positive size
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX},  // 2^64 elements: the size does not fit
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(dmatrix(c.nrl, c.nrh, c.ncl, c.nch), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        // A search that may only match at position 0 tests that the output starts with the
        // message. The next check wants more text behind it, the errno description.
        EXPECT_EQ(err.rfind("Failed in double matrix allocation.....\n", 0), 0u) << err;
        EXPECT_GT(err.size(), std::string("Failed in double matrix allocation.....\n").size());
    }
    testing::internal::CaptureStderr();
    // In the two-bound form a high index of -1 means no rows at all, as the low index is 0.
    EXPECT_EQ(imatrix(-1, 2), nullptr);
    EXPECT_EQ(fmatrix(-2, 0), nullptr);
    EXPECT_EQ(dbl2_matrix(0, -1), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed in integer matrix allocation.....\n"), std::string::npos);
    EXPECT_NE(err.find("Failed in float matrix allocation..\n"), std::string::npos);
    // This message comes from the dbl2_matrix call, which reports a bad range with the character
    // matrix text and keeps its own text for a failed element block.
    EXPECT_NE(err.find("Failed in character matrix allocation.....\n"), std::string::npos);

    testing::internal::CaptureStderr();
    EXPECT_EQ(scmatrix(2, 1, 0, 0), nullptr);
    EXPECT_EQ(alloc_matrix(8, -1, 3), nullptr);
    // An element size of 0 is turned away before the allocator is reached, with no message either.
    EXPECT_EQ(alloc_matrix(0, 1, 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // these two are silent
    free_dmatrix(nullptr, 0, 0, 0, 0);                      // freeing nothing is harmless
}

TEST(MatrixHelpers, CopyAndRangeOverPresentValues)
{
    double** a = dmatrix(1, 2);
    double** b = dmatrix(1, 2);
    // Fresh elements have no defined value, so all are set to unset before the first range is
    // taken.
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= 2; ++c) a[r][c] = ZEL_UNSET;
    double lo = 0, hi = 0;
    // The helper takes counts, so 2 and 3 here cover the matrix that dmatrix(1, 2) made from
    // highest indices.
    EXPECT_EQ(matrix_range(a, 2, 3, &lo, &hi), 0);
    EXPECT_EQ(lo, ZEL_UNSET);
    EXPECT_EQ(hi, ZEL_UNSET);
    a[0][1] = -5.5;
    a[1][2] = 12.0;
    a[1][0] = -99999988.0;  // just above the unset limit: present
    EXPECT_EQ(matrix_range(a, 2, 3, &lo, &hi), 3);
    EXPECT_EQ(lo, -99999988.0);
    EXPECT_EQ(hi, 12.0);
    // With one row only -5.5 is present, so it is both minimum and maximum.
    EXPECT_EQ(matrix_range(a, 1, 3, &lo, &hi), 1);  // only the first row
    EXPECT_EQ(lo, -5.5);
    EXPECT_EQ(hi, -5.5);

    b[1][2] = 99;
    // Copies columns 0 and 1 only, which is why the 99 in column 2 must survive.
    EXPECT_EQ(copy_double_mtx(b, a, 2, 2), 1);
    EXPECT_EQ(b[0][1], -5.5);
    EXPECT_EQ(b[1][2], 99);  // outside the copied columns
    free_dmatrix(a, 1, 2);
    free_dmatrix(b, 1, 2);
}

TEST(MatrixHelpers, PointCopiesAndConversionsCarryTheId)
{
    // Fractions of both signs are chosen to tell cutting toward zero from rounding down: -2.9 must
    // become -2, not -3.
    Cp_dbl3 s(7, 2.9, -2.9, 5);
    Cp_dbl2 p = dbl3_to_dbl2(&s);
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.y, -2.9);
    Cp_dbl3 q = dbl2_to_dbl3(&p);
    EXPECT_EQ(q.id, 7);
    // The z value 5 was lost on the way through the 2D point and must come back as unset.
    EXPECT_EQ(q.z, ZEL_UNSET);
    Cp_int2 i = dbl3_to_int2(&s);
    EXPECT_EQ(i.id, 7);
    EXPECT_EQ(i.x, 2);
    EXPECT_EQ(i.y, -2);
    i = dbl2_to_int2(&p);
    EXPECT_EQ(i.y, -2);

    Cp_dbl3 d;
    // The copy functions return their destination, which lets the calls further down read a member
    // from the result directly.
    EXPECT_EQ(dbl3_cpy(&d, &s), &d);
    EXPECT_EQ(d.z, 5);
    Cp_dbl2 e;
    CopyDoubleCoordinate2(&p, &e);  // source first
    EXPECT_EQ(e.id, 7);
    Cp_dbl3 f;
    CopyDoubleCoordinate3(&s, &f);
    EXPECT_EQ(f.z, 5);
    Cp_int2 g, h = set_int2(4, 5, 6);
    EXPECT_EQ(int2_cpy(&g, &h)->y, 6);
    EXPECT_EQ(g.id, 4);
    Cp_dbl2 k;
    EXPECT_EQ(dbl2_cpy(&k, &p)->x, 2.9);
}
