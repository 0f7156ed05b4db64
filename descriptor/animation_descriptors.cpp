/*
 * Turns the scene's animation nodes into descriptor objects and back. WriteAnimationList hands
 * each node to StoreNode, which stores the fields, a one-item pivot list, the matrix, the flags
 * and then the track lists; FetchNode takes them up in the same order for ReadAnimationList. Both
 * walk kTrackLists, so a track kind is stored and read under the same key and class. Each track
 * passes through WriteTrackDescriptor or ReadTrackDescriptor, which carry its keys in a nested
 * list. A failure at any depth travels up as false or 0.
 */
#include "descriptor/animation_descriptors.h"

#include <algorithm>

#include "descriptor/descriptor_fields.h"
#include "descriptor/descriptor_lists.h"
#include "scene/growable_array.h"

namespace {

// Ties a track list's key and the class of its objects to the AnimNode member that heads the list.
// A new kind of track needs a row in kTrackLists and no further code in StoreNode or FetchNode.
struct TrackList {
    FourCC key;
    FourCC classCode;
    AnimTrack* AnimNode::*head;
};

// In the order in which the lists are stored and read.
constexpr TrackList kTrackLists[] = {
    {"PosL"_fcc, "acPs"_fcc, &AnimNode::positionTrack}, {"SclL"_fcc, "acSc"_fcc, &AnimNode::scaleTrack},
    {"RotL"_fcc, "acRt"_fcc, &AnimNode::rotationTrack}, {"FOVl"_fcc, "acFV"_fcc, &AnimNode::fovTrack},
    {"RolL"_fcc, "acRl"_fcc, &AnimNode::rollTrack},     {"ColL"_fcc, "acCl"_fcc, &AnimNode::colorTrack},
    {"HotL"_fcc, "acHt"_fcc, &AnimNode::hotspotTrack},  {"FalL"_fcc, "acFo"_fcc, &AnimNode::falloffTrack},
    {"HidL"_fcc, "acHd"_fcc, &AnimNode::hideTrack},     {"MorL"_fcc, "acMp"_fcc, &AnimNode::morphTrack},
};

// False when the host made no list or object; what the node's object holds
// by then goes with it.
bool StoreNode(const DescriptorServices& services, DescriptorRef object, const AnimNode& node) {
    StoreFields(services, object, &node, kNodeFields);
    ListRef pivots = 0;
    services.lists.newList(&pivots);
    if (pivots == 0) return false;
    DescriptorRef pivot = 0;
    services.descriptors.newDescriptor(&pivot);
    if (pivot == 0) {
        // The list is not yet part of the node's object, so it has to be disposed of here or
        // nothing would release it.
        services.lists.disposeList(pivots);
        return false;
    }
    StoreFields(services, pivot, &node.pivot, kPivotFields);
    // Once appended, the pivot object is no longer disposed of separately, and after setList the
    // same goes for the list.
    services.lists.appendObject(pivots, "PvtO"_fcc, pivot);
    services.descriptors.setList(object, "PvLs"_fcc, pivots);
    if (!StoreMatrix(services, object, node.matrix)) return false;
    StoreFields(services, object, &node, kNodeFlagFields);
    // An empty track list stores no key at all.
    for (const TrackList& list : kTrackLists) {
        if (node.*list.head == nullptr) continue;
        ListRef tracks = 0;
        services.lists.newList(&tracks);
        if (tracks == 0) return false;
        for (const AnimTrack* track = node.*list.head; track != nullptr; track = track->next) {
            DescriptorRef descriptor = 0;
            // A failed call leaves *descriptor 0 and has cleaned up after itself, so only the list
            // with the tracks appended so far remains to be released.
            if (WriteTrackDescriptor(&services.descriptors, &services.lists, track, &descriptor) == 0) {
                services.lists.disposeList(tracks);
                return false;
            }
            services.lists.appendObject(tracks, list.classCode, descriptor);
        }
        services.descriptors.setList(object, list.key, tracks);
    }
    return true;
}

bool FetchNode(const DescriptorServices& services, DescriptorRef object, AnimNode& node) {
    FetchFields(services, object, &node, kNodeFields);
    {
        // Tells a host failure apart from a pivot that is simply absent: without a list or object
        // but with `failed` still false, node.pivot keeps its values and reading goes on.
        bool failed = false;
        const HeldList pivots(services, FetchList(services, object, "PvLs"_fcc, &failed));
        if (pivots.get() != 0) {
            const int32_t items = ItemCount(services, pivots.get());
            const HeldDescriptor pivot(services, FetchObject(services, pivots.get(), 0, items, "PvtO"_fcc, &failed));
            if (pivot.get() != 0) FetchFields(services, pivot.get(), &node.pivot, kPivotFields);
        }
        if (failed) return false;
    }
    if (!FetchMatrix(services, object, node.matrix)) return false;
    FetchFields(services, object, &node, kNodeFlagFields);
    for (const TrackList& list : kTrackLists) {
        const auto fill = [&](DescriptorRef track, AnimTrack& model) {
            return ReadTrackDescriptor(&services.descriptors, &services.lists, &model, track) != 0;
        };
        // Passes the address of the head pointer, since the list starts out empty and its first
        // track has to be hooked into the node itself.
        if (!ReadRecordList(services, object, list.key, list.classCode, &(node.*list.head), fill)) return false;
    }
    return true;
}

}  // namespace

bool WriteAnimationList(const DescriptorServices& services, DescriptorRef top, const Scene& scene) {
    return WriteObjectList(services, top, "KeFL"_fcc, "KeCS"_fcc, scene.animNodes,
                           [&](DescriptorRef object, const AnimNode& node) { return StoreNode(services, object, node); });
}

int16_t WriteTrackDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                             const AnimTrack* track, DescriptorRef* trackDescriptor) {
    // Both service pointers are dereferenced at once, so neither may be null.
    const DescriptorServices services{*descriptorService, *listService};
    *trackDescriptor = 0;
    DescriptorRef object = 0;
    services.descriptors.newDescriptor(&object);
    if (object == 0) return 0;
    StoreFields(services, object, track, kTrackFields);
    ListRef keys = 0;
    services.lists.newList(&keys);
    if (keys == 0) {
        services.descriptors.disposeDescriptor(object);
        return 0;
    }
    // A track that counts keys but has no array still gets its 'KAFL' list, an empty one, while
    // 'KeyS' keeps the count.
    for (int32_t i = 0; track->keys != nullptr && i < track->keyCount; ++i) {
        DescriptorRef key = 0;
        services.descriptors.newDescriptor(&key);
        if (key == 0) {
            // Neither the list nor the track object has been joined to the other yet, so each is
            // released by itself.
            services.lists.disposeList(keys);
            services.descriptors.disposeDescriptor(object);
            return 0;
        }
        StoreFields(services, key, &track->keys[i], kKeyFields);
        services.lists.appendObject(keys, "KAFC"_fcc, key);
    }
    services.descriptors.setList(object, "KAFL"_fcc, keys);
    *trackDescriptor = object;
    return 1;
}

int16_t ReadTrackDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                            AnimTrack* track, DescriptorRef trackDescriptor) {
    const DescriptorServices services{*descriptorService, *listService};
    FetchFields(services, trackDescriptor, track, kTrackFields);
    // keyCount has just come from 'KeyS'. Without keys there is no array to allocate, and the
    // track counts as read.
    if (track->keyCount <= 0) return 1;
    // The array belongs to the track from here on; the failing returns below leave it there for
    // whoever releases the track.
    track->keys = AllocZeroedArray<AnimKey>(track->keyCount);
    if (track->keys == nullptr) return 0;
    bool failed = false;
    const HeldList keys(services, FetchList(services, trackDescriptor, "KAFL"_fcc, &failed));
    if (keys.get() == 0) return failed ? 0 : 1;
    const int32_t items = ItemCount(services, keys.get());
    // Beyond the list's items there are no objects to fetch.
    const int32_t fetched = std::min(track->keyCount, items);
    // With keyCount 5 and 3 items, keys 0 to 2 are fetched and keys 3 and 4 stay cleared; with
    // keyCount 2 and 5 items, the last three items are ignored. keyCount itself is not changed.
    for (int32_t i = 0; i < fetched; ++i) {
        const HeldDescriptor key(services, FetchObject(services, keys.get(), i, items, "KAFC"_fcc, &failed));
        if (failed) return 0;
        if (key.get() != 0) FetchFields(services, key.get(), &track->keys[i], kKeyFields);
    }
    return 1;
}

bool ReadAnimationList(const DescriptorServices& services, DescriptorRef top, Scene& scene) {
    const auto fill = [&](DescriptorRef object, AnimNode& node) { return FetchNode(services, object, node); };
    return ReadRecordList(services, top, "KeFL"_fcc, "KeCS"_fcc, &scene.animNodes, fill);
}
