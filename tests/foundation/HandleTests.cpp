/*
 * Checks that a shared owner closes a Windows handle when its last holder lets go, for kernel,
 * GDI, icon and mutex handles. The first test covers owners with nothing to close. The rest create
 * real handles, give them to owners by construction, sharing or attaching, and then ask the system
 * whether they still exist.
 */
#include <gtest/gtest.h>

#include "foundation/Handle.h"

namespace {

// The system reuses handle values, so ask right after the close, before another handle is opened.
bool IsOpenKernelHandle(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != FALSE;
}

bool IsLiveGdiObject(HGDIOBJ h) { return GetObjectType(h) != 0; }

TEST(Handle, DefaultOwnerClosesNothing) {
  CHandle<CIHVHandleTraits> invalid(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(invalid.IsValid());
  CHandle<CGDIHandleTraits> gdi;
  EXPECT_FALSE(gdi.IsValid());
  CHandle<CCursorHandleTraits> cursor;
  EXPECT_TRUE(cursor.IsNull());
  EXPECT_TRUE(invalid.Release(true, true));  // nothing to close counts as success
}

TEST(Handle, LastOwnerClosesKernelHandle) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(event != nullptr);
  {
    CHandle<CIHVHandleTraits> owner(event);
    EXPECT_TRUE(owner.IsValid());
    EXPECT_EQ(owner.Get(), event);
  }
  EXPECT_FALSE(IsOpenKernelHandle(event));
}

TEST(Handle, SharedRegionLivesUntilLastOwner) {
  HRGN region = CreateRectRgn(0, 0, 10, 10);
  // On the heap, so that it can be destroyed before second.
  CHandle<CRGNHandleTraits>* first = new CHandle<CRGNHandleTraits>(region);
  CHandle<CRGNHandleTraits> second;
  second = *first;
  EXPECT_EQ(second.Get(), region);
  second.Share(second);  // sharing with itself changes nothing
  EXPECT_EQ(second.Get(), region);
  delete first;
  EXPECT_TRUE(IsLiveGdiObject(region));
  second.Attach(nullptr);  // the last owner: closes the region
  EXPECT_FALSE(IsLiveGdiObject(region));
}

TEST(Handle, AttachOnSharedBlockLeavesHandleForOthers) {
  HRGN region = CreateRectRgn(0, 0, 10, 10);
  HRGN other = CreateRectRgn(0, 0, 5, 5);
  CHandle<CRGNHandleTraits> first(region);
  {
    CHandle<CRGNHandleTraits> second;
    second.Share(first);
    second = other;  // the block is shared: region stays open for first
    EXPECT_TRUE(IsLiveGdiObject(region));
    EXPECT_EQ(first.Get(), region);
  }
  // second had moved to a block of its own, and leaving the scope closed other with it.
  EXPECT_FALSE(IsLiveGdiObject(other));
  EXPECT_TRUE(IsLiveGdiObject(region));
}

TEST(Handle, AttachingSecondIconDestroysFirst) {
  // LoadIconW returns a shared icon that must not be destroyed; the copy is the test's own.
  HICON first = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
  HICON second = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
  ASSERT_TRUE(first && second);
  CHandle<CIconHandleTraits> owner;
  owner = first;
  owner.Attach(second);
  EXPECT_EQ(owner.Get(), second);
  ICONINFO info;
  EXPECT_FALSE(GetIconInfo(first, &info));
  EXPECT_TRUE(GetIconInfo(second, &info));
  // GetIconInfo creates bitmaps that the caller must delete; the failed call before it made none.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST(Handle, MutexIsReleasedAndClosed) {
  // TRUE makes this thread the mutex's owner, without which releasing it would fail.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_TRUE(mutex != nullptr);
  CHandle<CMutexHandleTraits>* owner = new CHandle<CMutexHandleTraits>();
  owner->Attach(mutex);
  EXPECT_TRUE(owner->IsValid());
  EXPECT_TRUE(owner->Release(true, true));
  EXPECT_FALSE(owner->IsValid());
  EXPECT_FALSE(IsOpenKernelHandle(mutex));
  delete owner;
}

}  // namespace
