// For the Linux check of platform/mac/ only, never on a Mac: the part of AVFoundation that the
// program uses, with the signatures of Apple's SDK.

#import <Foundation/Foundation.h>

@interface AVAudioPlayer : NSObject
- (instancetype)initWithData:(NSData*)data error:(NSError**)outError;
- (BOOL)play;
- (void)pause;
- (void)stop;
- (void)setVolume:(float)volume;
- (float)volume;
@end
