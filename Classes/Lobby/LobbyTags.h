#pragma once

// Tags of the lobby's nodes, shared by the scene and its parts. The slot buttons in the main view are
// tagged by their slot number 1 to 5.
struct LobbyTags {
    enum Tag {
        kTagMainButton = 10,
        kTagSummonButton = 11,
        kTagCardsButton = 12,
        kTagArenaButton = 13,
        kTagMoreButton = 14,
        kTagEventButton = 15,
        kTagGameListButton = 16,
        kTagNoticeButton = 17,
        kTagShopButton = 18,
        kTagSettingButton = 19,
        kTagMainView = 100,
        kTagListView = 200,
        kTagDetailView = 201,
        kTagFirstSummonView = 202,
        kTagNewsView = 203,
        kTagPromotionView = 204,
        kTagEventView = 205,
        kTagNewCardView = 206,
        kTagBattlePointView = 207,
        kTagListPicture = 210,
        kTagListScroll = 211,
        kTagListClose = 212,
    };
    static constexpr int kSlotCount = 5;
};
