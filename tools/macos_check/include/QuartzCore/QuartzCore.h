// For the Linux check of platform/mac/ only, never on a Mac: the part of Core Animation that the
// program reaches through its views' layers, with the signatures of Apple's SDK.

#import <Foundation/Foundation.h>

typedef struct CGColor* CGColorRef;

@interface CALayer : NSObject
- (void)setCornerRadius:(CGFloat)radius;
- (void)setBackgroundColor:(CGColorRef)color;
- (void)setBorderWidth:(CGFloat)width;
- (void)setBorderColor:(CGColorRef)color;
- (void)setShadowOpacity:(float)opacity;
- (void)setShadowRadius:(CGFloat)radius;
@end
