/*
 * Answers what kind an object is: IsKindOf takes the object's own class record and climbs the base
 * links, comparing addresses, not names.
 */
#include "zelcommon/object.h"

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (!base) return false;
    // Starting at this makes a class count as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int32_t>(sizeof(CObject)), nullptr};

CObject::~CObject() = default;

const CRuntimeClass* CObject::GetThisClass() { return &classCObject; }

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
