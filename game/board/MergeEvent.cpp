#include "board/MergeEvent.h"

#include "board/ClassSphere.h"
#include "engine/Node.h"

namespace
{

ClassSphere *Present(const engine::Ref<ClassSphere> &ref)
{
    ClassSphere *sphere = ref.Get();
    // A sphere whose node is being destroyed this frame has left the board already.
    if (sphere == nullptr || sphere->IsDestroyRequested() || sphere->GetNode().IsDestroyRequested())
    {
        return nullptr;
    }
    return sphere;
}

} // namespace

MergeEvent::MergeEvent(ClassSphere &aa, ClassSphere &bb) : m_aa(aa), m_bb(bb), m_aaId(aa.id), m_bbId(bb.id)
{
}

ClassSphere *MergeEvent::AA() const
{
    return Present(m_aa);
}

ClassSphere *MergeEvent::BB() const
{
    return Present(m_bb);
}
