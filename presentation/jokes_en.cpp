// The English edition's jokes: short puns, mostly a question and its answer.

#include "presentation/jokes.h"

namespace purrl {

// The count here must agree with the extern declaration in jokes.h, so adding or removing a joke
// means changing both. Too many entries do not compile, but too few do: the remainder become empty
// strings, which could then be picked as jokes. The line feed matters for size as well, since
// bubble_size_for measures the longest line and not the whole text. The first joke has lines of 32
// and 11 characters, so its width is 32 * 8.5 + 42 = 314. Lines of up to 30 characters get the
// least width, 300, and from 61 characters on the width stays at 560.
const std::array<std::string_view, 40> MESSAGES_EN = {
    "What do you call fake spaghetti?\nAn impasta.",
    "Why did the coffee file a police report?\nIt got mugged.",
    "Hi hungry, I'm Dad.",
    "What do you call a cat on a comedy stage?\nA purr-former.",
    "What does a cat read with its breakfast?\nThe mewspaper.",
    "Where does a cat keep its pocket money?\nIn a little kitty.",
    "How would a cat rate its new scratching post?\nClawsome.",
    "What do you call a cat that loves bowling?\nAn alley cat.",
    "What did the cat tell the vet at its check-up?\nI'm feline fine, thanks.",
    "Why do cats prefer shopping from home?\nThey love a good cat-alogue.",
    "Why did the cat sit on my laptop during each meeting?\nIt wanted to keep an eye on the mouse.",
    "Why do cats make such terrible storytellers?\nThey've only got one tail, and they keep chasing it.",
    "Why did the broom show up late for work?\nIt overswept.",
    "Why did the stapler win an award?\nIt held everything together.",
    "Why did the orange stop halfway up the hill?\nIt ran out of juice.",
    "Why was the teapot grounded?\nIt kept getting into hot water.",
    "Why did the keyboard need a nap?\nIt had worked too many shifts.",
    "Why did the umbrella call in sick?\nIt was feeling under the weather.",
    "Why did the candle quit its job?\nIt felt burned out.",
    "Why was the clock sent to the principal's office?\nFor tocking in class.",
    "Why did the spoon stay out of the argument?\nIt didn't want to stir things up.",
    "What did the rug say to the floor?\nDon't worry, I've got you covered.",
    "Why did the pencil skip the debate?\nIt couldn't see the point.",
    "What do you call a cow that plays in a band?\nA moo-sician.",
    "Why did the sandwich get straight A's?\nIt was on a roll.",
    "What did the left shoe say to the right shoe?\nYou're my sole mate.",
    "Why did the mop get a trophy?\nIt cleaned up at the tournament.",
    "What does a ghost order at the cafe?\nA boo-berry muffin.",
    "What did the paper say to the pencil?\nWrite on!",
    "Why did the moon skip dinner?\nIt was already full.",
    "Why was the music teacher locked out?\nShe left her keys on the piano.",
    "Why did the scissors get a ticket?\nThey were caught cutting corners.",
    "Why did the sponge ace the test?\nIt absorbed everything.",
    "Why was the fridge so popular?\nIt was the coolest one in the kitchen.",
    "My cat started a podcast.\nIt's mostly paws for effect.",
    "I started a business selling ladders.\nThings are really looking up.",
    "The cat knocked the alarm clock off the table.\nHe wanted to see time fly.",
    "My calendar and I have broken up.\nOur days together were numbered.",
    "My cat never reads the terms and conditions.\nShe just naps on the 'I agree' button.",
    "Why did the cat get a job at the bakery?\nIt was already an expert at kneading.",
};

}  // namespace purrl
