#pragma once
// What a special's content block tells its page: its picture has arrived (the block's heights are
// already recomputed from the picture's ratio).
#include <memory>

#include "platform/graphics/Image.h"

class SpecialContentModel;

class SpecialContentModelDelegate {
public:
    virtual ~SpecialContentModelDelegate() = default;
    virtual void specialContentModel(SpecialContentModel& model, const platform::Image& imageDownloadFinished) {
        (void)model;
        (void)imageDownloadFinished;
    }
};
