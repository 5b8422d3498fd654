// Word lists of the writing aids: function words that a repetition check never flags, and
// per-language common words left out of the statistics' most frequent words.

const list = (words: string) => words.split(/\s+/).filter((w) => w !== '');

/** Italian, English, German, Spanish, French and Russian function words, lower case. */
export const repetitionStopWords: ReadonlySet<string> = new Set(
  list(`
    il lo la i gli le un uno una di da in con su per tra fra del dello della dei degli delle al allo alla ai agli alle
    dal dallo dalla dai dagli dalle nel nello nella nei negli nelle sul sullo sulla sui sugli sulle col coi
    e ed o od ma se che chi cui non più come anche quando mentre perché poiché però quindi dunque oppure ovvero
    sia né già ancora dove questo questa questi queste quello quella quelli quelle stesso stessa stessi stesse
    io tu lui lei noi voi loro mio mia miei mie tuo tua suo sua suoi sue nostro nostra nostri nostre vostro
    ci vi si ne mi ti essere sono sei era erano essere stato stata stati state sarà saranno sarebbe siano
    avere ho hai abbiamo avete hanno aveva avevano avuto avrà avrebbe abbia abbiano ogni tutto tutta tutti tutte
    molto molta molti molte poco alcuni alcune altro altra altri altre tale tali quale quali quanto tanto
    fare fatto essa esso esse essi cioè infatti inoltre invece tuttavia
    the a an and or but if then than that this these those there their they them what which who whom whose
    when where while with without within into onto from about above after again against before being below
    between both during each further have having here itself just more most other over same should some
    such only own very your yours ourselves were will would could shall might must does doing done been
    also because through under until upon
    der die das den dem des ein eine einer einem einen eines und oder aber wenn dann als dass daß nicht noch
    auch sich sein seine seiner seinem seinen sind ist war waren wird werden wurde wurden haben hatte hatten
    habe diese dieser dieses diesem diesen jene jener welche welcher welches mit nach über unter durch gegen
    ohne zwischen bei beim vom zum zur auf aus für wie wir ihr sie ihre ihrer ihrem ihren euch uns
    el los las uno unos unas del con por para sin sobre entre hacia desde hasta pero porque como cuando
    donde este esta estos estas ese esa esos esas aquel aquella ser estar están está fue fueron sido
    haber han había habían tiene tienen también muy más menos otro otra otros otras todo toda todos todas
    les une des du au aux avec pour par sans sous dans chez entre vers mais donc ainsi comme quand lorsque
    cette ces ceux celle celles celui être était étaient sont avoir avait avaient leur leurs nous vous elle
    elles ils aussi très plus moins tout toute tous toutes autre autres même
    и в во не что он она оно они на я с со как а то все всё так его но да ты к у же вы за бы по только
    ее её мне было вот от меня еще ещё нет о из ему теперь когда даже ну вдруг ли если уже или ни быть был
    была были будет него до вас нибудь опять уж вам ведь там потом себя ничего ей может тут где есть надо
    ней для мы тебя их чем сам чтоб без будто чего раз тоже себе под это этот эта эти этого этой этих
    который которая которые которое того тот та те при через после над между
  `),
);

/** Common words per language, left out of the most frequent words of the statistics. */
export const commonWords: Readonly<Record<string, ReadonlySet<string>>> = {
  it: new Set(
    list(`
      della delle dello degli nella nelle negli sulla sulle sugli dalla dalle dagli alla alle agli questo questa
      questi queste quello quella quelli quelle sono essere stato stata stati state anche come quando perché
      poiché però quindi ancora mentre dove molto molta molti molte poco tutto tutta tutti tutte altro altra
      altri altre ogni loro nostro nostra nostri nostre viene vengono essere avere hanno aveva avevano sempre
      solo dopo prima senza contro verso sotto sopra fino oltre cioè infatti inoltre invece tuttavia quale quali
      cosa cose modo fatto fare così già però proprio stesso stessa stessi stesse tale tali parte caso dunque
      secondo
    `),
  ),
  en: new Set(
    list(`
      that this these those with from have has had were been being their there them they what which when where
      while would could should will shall about into over more most other some such only than then very also
      just like because through after before between each both under until upon your yours ours does done
      said make made many much well even back here
    `),
  ),
  de: new Set(
    list(`
      dass daß nicht noch auch sich sein seine seiner seinem seinen sind wird werden wurde wurden haben hatte
      hatten diese dieser dieses diesem diesen jene welche welcher welches nach über unter durch gegen ohne
      zwischen beim eine einer einem einen eines ihre ihrer ihrem ihren wenn dann aber oder schon sehr mehr
      immer wieder kann können muss müssen soll sollen will wollen auch sowie
    `),
  ),
  es: new Set(
    list(`
      para como pero porque cuando donde este esta estos estas ese esa esos esas aquel aquella estar están
      fueron sido haber había habían tiene tienen también muy más menos otro otra otros otras todo toda todos
      todas sobre entre hacia desde hasta sino ante cada puede pueden hace hacer sólo solo
    `),
  ),
  fr: new Set(
    list(`
      avec pour dans sans sous chez entre vers mais donc ainsi comme quand lorsque cette ceux celle celles celui
      être était étaient sont avoir avait avaient leur leurs nous vous elle elles aussi très plus moins tout
      toute tous toutes autre autres même fait faire peut peuvent dont bien encore alors
    `),
  ),
  pt: new Set(
    list(`
      para como mas porque quando onde este esta estes estas esse essa esses essas aquele aquela estar estão
      foram sido haver havia tinha também muito mais menos outro outra outros outras todo toda todos todas
      sobre entre desde até cada pode podem fazer feito seus suas isso isto pelo pela pelos pelas
    `),
  ),
  ru: new Set(
    list(`
      что этот эта эти этого этой этих который которая которые которое того было были будет может чтобы
      только когда даже если уже или нибудь потом себя ничего тоже себе через после между более также
      очень всего всех свой своей своих
    `),
  ),
};
