/*
 * Checks the run-time class records on a small hierarchy: Square derives from Shape, while Shape
 * and Other derive from CObject directly. One test reads the records themselves, the other asks
 * objects for their kind.
 */
#include "zelcommon/object.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Shape : public CObject {
    DECLARE_DYNAMIC(Shape)
public:
    Shape() = default;
    double area = 0.0;
};

class Square : public Shape {
    DECLARE_DYNAMIC(Square)
public:
    Square() = default;
    double side = 0.0;
};

class Other : public CObject {
    DECLARE_DYNAMIC(Other)
public:
    Other() = default;
};

// The second argument must name the C++ base declared above, since it sets the link that
// IsDerivedFrom follows.
IMPLEMENT_DYNAMIC(Shape, CObject)
IMPLEMENT_DYNAMIC(Square, Shape)
IMPLEMENT_DYNAMIC(Other, CObject)

}  // namespace

TEST(RuntimeClass, RecordsNameSizeAndBase)
{
    EXPECT_STREQ(RUNTIME_CLASS(CObject)->m_lpszClassName, "CObject");
    // The null base of CObject is what ends the climb.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_STREQ(Square::classSquare.m_lpszClassName, "Square");
    EXPECT_EQ(Square::classSquare.m_nObjectSize, static_cast<int32_t>(sizeof(Square)));
    EXPECT_EQ(Square::classSquare.m_pBaseClass, &Shape::classShape);
    EXPECT_EQ(Shape::classShape.m_pBaseClass, &CObject::classCObject);
    EXPECT_EQ(RUNTIME_CLASS(Square), &Square::classSquare);
}

TEST(RuntimeClass, KindFollowsTheChainOfBasesThroughTheBasePointer)
{
    Square square;
    Other other;
    // Held as CObject pointers, so the right answers can come only from each object's own
    // override, not from the static type.
    const CObject* objects[] = {&square, &other};
    EXPECT_EQ(objects[0]->GetRuntimeClass(), RUNTIME_CLASS(Square));
    EXPECT_EQ(objects[1]->GetRuntimeClass(), RUNTIME_CLASS(Other));

    EXPECT_TRUE(objects[0]->IsKindOf(RUNTIME_CLASS(Square)));
    EXPECT_TRUE(objects[0]->IsKindOf(RUNTIME_CLASS(Shape)));
    EXPECT_TRUE(objects[0]->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(objects[0]->IsKindOf(RUNTIME_CLASS(Other)));
    EXPECT_FALSE(objects[1]->IsKindOf(RUNTIME_CLASS(Shape)));
    // A null class matches nothing; IsDerivedFrom rejects it before climbing.
    EXPECT_FALSE(objects[1]->IsKindOf(nullptr));

    Shape shape;
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(Square)));  // a base is not of its derived kind
}
